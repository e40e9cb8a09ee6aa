-- Shared by the ardour7-lua scripts of the Ardour session test: the settings the test puts on the
-- plug-in, how it finds the plug-in and its parameters, and how it exports. Loaded with dofile.

local M = {}

M.session_name = "emberlode"
M.track_name = "Amp"
M.rate = 48000
-- tests/daw/emberlode-float.preset, copied into the private HOME's Ardour config by the entry script
M.export_preset = "acfc1f0f-4d74-4191-a9bc-afe0a19544a6"
M.export_seconds = 3

-- The sine's period is a whole 200 samples at 48 kHz, so a DFT over whole periods has no leakage.
M.sine_hz = 240
M.sine_db = -12
M.quiet_sine_db = -24

-- Ardour shows VST3 parameters normalised to 0..1.
M.settings = {
    { "Channel", 0.0 },        -- Pentode
    { "Gain / Volume", 0.9 },  -- 9 of 10
    { "Bass", 0.3 },           -- 3 of 10
    { "IR Blend", 1.0 },       -- slot B only
}
-- Changed after the first reload: the next save must carry it, so the plug-in wrote that state.
M.later_setting = { "Treble", 0.8 } -- 8 of 10
M.output_name = "Output"
M.output_hi = 0.375 -- -6 dB on -24..24 dB
M.output_lo = 0.125 -- -18 dB

function M.fail(msg)
    error("FAIL: " .. msg, 0)
end

function M.start_engine()
    -- The dummy backend is not listed among the backends, but selecting it by name works.
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    if not backend then M.fail("cannot select the dummy audio backend") end
end

function M.param_index(plugin, name)
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_label(i) == name then return i end
    end
    M.fail("the plug-in has no parameter named '" .. name .. "'")
end

function M.set_param(insert, name, value)
    local index = M.param_index(insert:plugin(0), name)
    if not ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value) then
        M.fail("Ardour refused to set '" .. name .. "'")
    end
end

function M.get_param(insert, name)
    local index = M.param_index(insert:plugin(0), name)
    local value, ok = ARDOUR.LuaAPI.get_plugin_insert_param(insert, index)
    return value
end

function M.expect_param(insert, name, expected)
    local value = M.get_param(insert, name)
    print(string.format("parameter '%s' = %.6f (expected %.6f)", name, value, expected))
    if math.abs(value - expected) > 1e-3 then
        M.fail(string.format("parameter '%s' is %.6f, expected %.6f", name, value, expected))
    end
end

-- The track and its two plug-ins, by name, as a loaded session holds them.
function M.find_chain()
    local track = Session:route_by_name(M.track_name)
    if track:isnil() then M.fail("no track named " .. M.track_name) end
    local gen, amp
    local i = 0
    while true do
        local proc = track:nth_plugin(i)
        if proc:isnil() then break end
        if proc:name() == "SinGen" then gen = proc end
        if proc:name() == "Emberlode" then amp = proc:to_insert() end
        i = i + 1
    end
    if not gen then M.fail("the track has no SinGen") end
    if not amp then M.fail("the track has no Emberlode plug-in") end
    return track, gen, amp
end

function M.export(folder, name)
    local e = Session:simple_export()
    if not e:set_preset(M.export_preset) then
        M.fail("Ardour did not find the float WAV export preset " .. M.export_preset)
    end
    e:set_folder(folder)
    e:set_name(name)
    e:set_range(0, M.export_seconds * M.rate)
    if not e:check_outputs() then M.fail("the master bus has no outputs to export") end
    if not e:run_export() then M.fail("export '" .. name .. "' failed") end
    print("exported " .. folder .. "/" .. name .. ".wav")
end

-- Ends a script whose checks have all passed. The marker file, written first, tells the entry
-- script that whatever fails after it failed in teardown. Ardour frees the session inside
-- close_session(); a track, plug-in or export object still held by Lua would be destroyed later,
-- when the interpreter goes, inside that freed memory (a use after free that crashes the process at
-- random). So each script keeps its session objects in the locals of one function, and once that
-- has returned they are collected here, while the session is still alive.
function M.finish(export_dir, script_name)
    local marker = assert(io.open(export_dir .. "/" .. script_name .. ".passed", "w"))
    marker:write("passed\n")
    marker:close()
    collectgarbage("collect")
    collectgarbage("collect")
    close_session()
end

function M.save()
    -- empty snapshot name: the session's own snapshot
    local rv = Session:save_state("", false, false, false, false, false)
    if rv ~= 0 then M.fail("saving the session returned " .. tostring(rv)) end
end

return M
