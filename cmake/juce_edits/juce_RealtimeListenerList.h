// Added to Debian's JUCE 7.0.5 in Emberlode's build (cmake/PatchedJuceModules.cmake), which gives it
// to AudioProcessorParameter and to AudioProcessorValueTreeState's parameter adapter in place of the
// locked listener lists they had.

namespace juce
{

/** Listeners called without a lock or an allocation: a host's audio thread applying automation in
    process() notifies a parameter's listeners, while an editor's attachments add and remove theirs
    on the message thread.

    add() and remove() (any thread) publish, under a lock, an immutable copy of the list; then,
    without the lock, they wait until no call on another thread is running, and delete the copy
    before. So once remove() returns, no call is in the removed listener any more, as with a lock
    around the calls, and no copy is deleted while it is read. A call counts itself in callsInFlight
    before it reads the published copy and uncounts after its last use; with sequentially consistent
    operations throughout, a writer that reads no other thread's call there knows that every call
    counted before that read has ended, and that every call counted after it reads the copy the
    writer published before the read, or a later one.

    A listener may add or remove listeners of the list that is calling it. The writer then does not
    wait for the calls on its own thread, and keeps the copies they may be reading until a later
    writer has seen those calls end; the calls skip a listener removed meanwhile, as a walk over the
    live array under a recursive lock did. A writer deadlocks only where the lock did: when a call
    it waits for on another thread waits for a call on the writer's thread. */
template <typename ListenerClass>
class RealtimeListenerList
{
public:
    RealtimeListenerList() = default;

    ~RealtimeListenerList() { delete published.load(); }

    void add (ListenerClass* listener)
    {
        jassert (listener != nullptr);
        update ([&] { return listener != nullptr && listeners.addIfNotAlreadyThere (listener); });
    }

    void remove (ListenerClass* listener)
    {
        update ([&] { return listeners.removeFirstMatchingValue (listener) >= 0; });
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

    using Copies = std::vector<std::unique_ptr<const Copy>>;

    template <typename Change>
    void update (Change&& changeListeners)
    {
        Copies replaced;

        {
            const ScopedLock sl (lock);

            if (! changeListeners())
                return;

            replaced.swap (copiesStillRead);
            replaced.emplace_back (published.exchange (new Copy (listeners.begin(), listeners.end())));
        }

        // Without the lock: a call waited for here may add or remove listeners itself.
        const auto ownCalls = callsOnThisThread();

        while (callsInFlight.load() != ownCalls)
            Thread::yield();

        if (ownCalls > 0)
        {
            const ScopedLock sl (lock);

            for (auto& copy : replaced)
                copiesStillRead.push_back (std::move (copy));
        }
    }

    CriticalSection lock;
    Array<ListenerClass*> listeners;
    Copies copiesStillRead; // maybe, by calls on the thread of the writer that replaced them
    std::atomic<const Copy*> published { nullptr };
    std::atomic<int> callsInFlight { 0 };

    JUCE_DECLARE_NON_COPYABLE (RealtimeListenerList)
};

} // namespace juce
