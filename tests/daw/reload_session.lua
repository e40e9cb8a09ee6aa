-- Loads the saved test session in a fresh Ardour, so that Emberlode is restored from the state in
-- the session file: checks that the parameters set earlier come back, exports (with a user IR
-- named in the state, that IR must be heard), and saves the session again, which stores the state
-- as the restored plug-in writes it.
-- STAGE "first": after the checks, change one more parameter, so that the next save can only
-- hold it if the plug-in wrote that state; STAGE "second": expect that parameter too.
-- Usage: ardour7-lua reload_session.lua SESSION_DIR EXPORT_DIR SCRIPT_DIR EXPORT_NAME STAGE

local session_dir, export_dir, script_dir, export_name, stage = arg[1], arg[2], arg[3], arg[4], arg[5]
local T = dofile(script_dir .. "/emberlode_session.lua")
if stage ~= "first" and stage ~= "second" then T.fail("STAGE must be first or second") end

-- Every session object lives in this function's locals, so none outlives the session.
local function check_and_export()
    local _, _, amp = T.find_chain()

    for _, s in ipairs(T.settings) do T.expect_param(amp, s[1], s[2]) end
    T.expect_param(amp, T.output_name, T.output_lo)
    if stage == "first" then
        T.set_param(amp, T.later_setting[1], T.later_setting[2])
    else
        T.expect_param(amp, T.later_setting[1], T.later_setting[2])
    end

    -- the plug-in decodes a user IR on its own worker thread; give it a moment before the export
    sleep(2)
    T.export(export_dir, export_name)
    T.save()
end

T.start_engine()
if not load_session(session_dir, T.session_name) then T.fail("cannot load the session in " .. session_dir) end
check_and_export()
T.finish(export_dir, "reload_session_" .. stage)
