-- Run by ardour7-lua (tests/lv2/ardour.sh) after session.lua, each run a process of its own:
-- loads the saved session and takes the controller out. With "restored", exports as loaded: the
-- plug-in's saved state must hold the controller's edit, which the session's port values do not
-- show. With "808", loads the "808 Kit" preset first, for the level of the kit without the edit.
local out, what = arg[1], arg[3]
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (load_session (out .. "/session", "drubel"), "the saved session does not load")
route = Session:route_by_name ("Drubel")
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
if what == "808" then
    local plugin = route:the_instrument ():to_insert ():plugin (0)
    assert (plugin:load_preset (plugin:preset_by_label ("808 Kit")), "no 808 Kit preset")
end
dofile (arg[2])
export (what)
print ("fact exported " .. what)
route = nil  -- collected before the session goes, not after
collectgarbage ()
close_session ()
