-- Run by ardour7-lua (tests/lv2/ardour.sh) after session.lua, each run a process of its own:
-- loads the saved session. With "restored", exports it as it is: the plug-in's saved state must
-- hold the controller's edit, which the session's port values do not show. With "808", loads the
-- "808 Kit" preset first, for the level of the kit without the edit.
local out, what = arg[1], arg[3]
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (load_session (out .. "/session", "drubel"), "the saved session does not load")
if what == "808" then
    local route = Session:route_by_name ("Drubel")
    assert (not route:isnil (), "no Drubel track after loading")
    local plugin = route:the_instrument ():to_insert ():plugin (0)
    assert (plugin:load_preset (plugin:preset_by_label ("808 Kit")), "no 808 Kit preset")
    route, plugin = nil, nil
end
dofile (arg[2])
export (what)
print ("fact exported " .. what)
collectgarbage ()  -- before the session goes, not after
close_session ()
