-- Creates the test session: a mono track fed by Ardour's Lua sine generator into Emberlode, a few
-- parameters set, three exports (loud, quiet input, output 12 dB lower), and the session saved.
-- Usage: ardour7-lua create_session.lua SESSION_DIR EXPORT_DIR SCRIPT_DIR

local session_dir, export_dir, script_dir = arg[1], arg[2], arg[3]
local T = dofile(script_dir .. "/emberlode_session.lua")

-- Every session object lives in this function's locals, so none outlives the session.
local function build_and_export()
    local tracks = Session:new_audio_track(1, 2, nil, 1, T.track_name,
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    if tracks:empty() then T.fail("cannot add an audio track") end
    local track = tracks:front()

    local gen = ARDOUR.LuaAPI.new_plugin(Session, "SinGen", ARDOUR.PluginType.Lua, "")
    if gen:isnil() then T.fail("Ardour's Lua sine generator SinGen is missing") end
    if track:add_processor_by_index(gen, 0, nil, true) ~= 0 then T.fail("cannot insert SinGen") end

    local proc = ARDOUR.LuaAPI.new_plugin(Session, "Emberlode", ARDOUR.PluginType.VST3, "")
    if proc:isnil() then T.fail("Ardour does not know the Emberlode VST3 (was the scanner's cache written?)") end
    if track:add_processor_by_index(proc, 1, nil, true) ~= 0 then T.fail("cannot insert Emberlode after SinGen") end
    local amp = proc:to_insert()
    print("Emberlode runs with " .. amp:input_streams():n_audio() .. " input(s), "
        .. amp:output_streams():n_audio() .. " output(s)")

    -- SinGen's parameters are in real units: frequency in Hz, gain in dB.
    local function set_sine(index, value)
        if not ARDOUR.LuaAPI.set_processor_param(gen, index, value) then T.fail("cannot set SinGen's parameter " .. index) end
    end
    set_sine(0, T.sine_hz)
    set_sine(1, T.sine_db)
    for _, s in ipairs(T.settings) do T.set_param(amp, s[1], s[2]) end

    T.set_param(amp, T.output_name, T.output_hi)
    T.export(export_dir, "stock_hi")

    set_sine(1, T.quiet_sine_db)
    T.export(export_dir, "stock_quiet_in")

    set_sine(1, T.sine_db)
    T.set_param(amp, T.output_name, T.output_lo)
    T.export(export_dir, "stock_lo")

    T.save()
end

T.start_engine()
if not create_session(session_dir, T.session_name, T.rate) then
    T.fail("cannot create a session in " .. session_dir)
end
build_and_export()
print("created " .. session_dir)
T.finish(export_dir, "create_session")
