-- The three-second WAV export of tests/lv2/*.lua, into the work folder's export/.
function export (name)
    local e = Session:simple_export ()
    e:set_name (name)
    e:set_folder (arg[1] .. "/export")
    e:set_range (0, 3 * Session:nominal_sample_rate ())
    assert (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV preset")
    assert (e:check_outputs (), "nothing to export")
    assert (e:run_export (), "export failed")
    -- Collected while the session lives: an export collected as the session closes frees its
    -- port channels after the ports are gone.
    e = nil
    collectgarbage ()
end
