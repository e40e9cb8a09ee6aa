// Added to Debian's JUCE 7.0.5 in Emberlode's build (cmake/PatchedJuceModules.cmake), which gives it
// to AudioProcessorParameter and to AudioProcessorValueTreeState's parameter adapter in place of the
// locked listener lists they had.

namespace juce
{

/** Listeners called without a lock or an allocation: a host's audio thread applying automation in
    process() notifies a parameter's listeners, while an editor's attachments add and remove theirs
    on the message thread.

    add() and remove() (any thread, under a lock) publish an immutable copy of the list, then wait
    until no call on another thread is running, then delete the copy before. So once remove()
    returns, no call is in the removed listener any more, as with a lock around the calls, and no
    copy is deleted while it is read. A call counts itself in callsInFlight before it reads the
    published copy and uncounts after its last use; with sequentially consistent operations
    throughout, a writer that reads no other thread's call there knows that every call counted
    before that read has ended, and that every call counted after it reads the copy the writer
    published before the read, or a later one.

    A listener may add or remove listeners of the list that is calling it. The writer then does not
    wait for the calls on its own thread and keeps the copies they are reading until a later writer
    finds no call at all; the calls skip a listener removed meanwhile, as a walk over the live array
    under a recursive lock did. Such a writer deadlocks only where the lock did: with a call on
    another thread waiting for this one. */
template <typename ListenerClass>
class RealtimeListenerList
{
public:
    RealtimeListenerList() = default;

    ~RealtimeListenerList() { delete published.load(); }

    void add (ListenerClass* listener)
    {
        jassert (listener != nullptr);
        const ScopedLock sl (lock);

        if (listener != nullptr && listeners.addIfNotAlreadyThere (listener))
            publish();
    }

    void remove (ListenerClass* listener)
    {
        const ScopedLock sl (lock);

        if (listeners.removeFirstMatchingValue (listener) >= 0)
            publish();
    }

    /** Calls callback (ListenerClass&) for each listener, the most recently added first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const CallOnThisThread thisCall { *this };
        const auto* copy = published.load();

        if (copy == nullptr)
            return;

        for (auto i = copy->size(); i > 0;)
        {
            auto* listener = (*copy)[--i];

            if (isStillListening (*copy, listener))
                callback (*listener);
        }
    }

private:
    using Copy = std::vector<ListenerClass*>;

    /** Counts a call in callsInFlight and records it on its thread, for a writer on that thread. */
    struct CallOnThisThread
    {
        explicit CallOnThisThread (RealtimeListenerList& listBeingCalled)
            : list (listBeingCalled), outer (innermostCall)
        {
            ++list.callsInFlight;
            innermostCall = this;
        }

        ~CallOnThisThread()
        {
            innermostCall = outer;
            --list.callsInFlight;
        }

        RealtimeListenerList& list;
        const CallOnThisThread* outer;
    };

    // In the static block every thread has from its start: in a loaded module, other thread-local
    // storage is allocated on the thread's first use of it.
    inline static thread_local const CallOnThisThread* innermostCall [[gnu::tls_model ("initial-exec")]] = nullptr;

    int callsOnThisThread() const
    {
        int calls = 0;

        for (auto* call = innermostCall; call != nullptr; call = call->outer)
            calls += &call->list == this ? 1 : 0;

        return calls;
    }

    /** Whether a listener of the copy being walked is still in the list: a listener it calls may
        have removed it. The published copy stays alive while this thread's call is counted. */
    bool isStillListening (const Copy& copy, ListenerClass* listener) const
    {
        const auto* latest = published.load();
        return latest == &copy || std::find (latest->begin(), latest->end(), listener) != latest->end();
    }

    void publish()
    {
        std::unique_ptr<const Copy> previous { published.exchange (new Copy (listeners.begin(), listeners.end())) };
        const auto ownCalls = callsOnThisThread();

        while (callsInFlight.load() != ownCalls)
            Thread::yield();

        if (ownCalls > 0)
            copiesStillRead.push_back (std::move (previous));
        else
            copiesStillRead.clear();
    }

    CriticalSection lock;
    Array<ListenerClass*> listeners;
    std::vector<std::unique_ptr<const Copy>> copiesStillRead; // by calls on a writer's own thread
    std::atomic<const Copy*> published { nullptr };
    std::atomic<int> callsInFlight { 0 };

    JUCE_DECLARE_NON_COPYABLE (RealtimeListenerList)
};

} // namespace juce
