-- Run by ardour7-lua (tests/lv2/ardour.sh) after session.lua, in a process of its own: loads the
-- saved session, takes the controller out and exports again; the plug-in's saved state must hold
-- the controller's edit, which the session's port values do not show.
local out, rate = arg[1], 48000
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (load_session (out .. "/session", "drubel"), "the saved session does not load")
local route = Session:route_by_name ("Drubel")
assert (not route:isnil (), "no Drubel track after loading")
local i = 0
while true do
    local proc = route:nth_processor (i)
    if proc:isnil () then break end
    if proc:display_name () == "Drubel Test Controller" then
        assert (route:remove_processor (proc, nil, true) == 0, "controller not removed")
        print ("fact controller removed")
        break
    end
    i = i + 1
end
local e = Session:simple_export ()
e:set_name ("restored")
e:set_folder (out .. "/export")
e:set_range (0, 3 * rate)
assert (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV preset")
assert (e:check_outputs (), "nothing to export")
assert (e:run_export (), "export failed")
print ("fact exported 4")
e = nil
collectgarbage ()
close_session ()
