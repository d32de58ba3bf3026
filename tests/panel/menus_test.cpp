// The edit menu, the kit menu with its ROM and kit sound submenus, and the solo button: every
// entry calls its command, check marks follow the compare states, names follow the plug-in.
#include <thread>

#include "golden.h"
#include "recordingplugin.h"

namespace drubel::test {
namespace {

using gui::CPoint;
const CPoint kEditButton{104, 19};
const CPoint kKitButton{134, 19};

class MenuTest : public CommandTest {
protected:
    CPoint entry(gui::COptionMenu* menu, int i) { return centre(menu->entryRect(i)); }
    // Opens the kit menu and, through entry `i`, one of its submenus.
    void openKitSubmenu(int i) {
        click(kKitButton);
        ASSERT_EQ(frame().popupMenu(), editor->menuKit());
        click(entry(editor->menuKit(), i));
        ASSERT_EQ(frame().popups().size(), 2u);
    }
};

TEST_F(MenuTest, EditMenuEntriesCallTheirCommandsAndMarkTheCompares) {
    open();
    struct Case {
        int entry;
        const char* command;
    };
    const Case cases[] = {{0, "copySound"},   {1, "pasteSound"}, {2, "compareSound"},
                          {3, "recallSound"}, {5, "copyKit"},    {6, "pasteKit"},
                          {7, "compareKit"},  {8, "recallKit"},  {2, "compareSound"},
                          {7, "compareKit"},  {7, "compareKit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        recorder->commands.clear();
        click(kEditButton);
        ASSERT_EQ(frame().popupMenu(), editor->menuEdit());
        click(entry(editor->menuEdit(), c.entry));
        EXPECT_EQ(frame().popupMenu(), nullptr);
        EXPECT_EQ(recorder->commands, std::vector<std::string>{c.command});
        gui::COptionMenu* m = editor->menuEdit();
        for (int i : {0, 1, 3, 5, 6, 8}) EXPECT_FALSE(m->isChecked(i)) << i;
        EXPECT_EQ(m->isChecked(2), plugin->isSoundCompareActive());
        EXPECT_EQ(m->isChecked(7), plugin->isKitCompareActive());
    }
    // The separator runs nothing; a click outside closes the menu and runs nothing.
    recorder->commands.clear();
    click(kEditButton);
    click(entry(editor->menuEdit(), 4));
    click({400, 450});
    EXPECT_EQ(frame().popupMenu(), nullptr);
    EXPECT_TRUE(recorder->commands.empty());
}

TEST_F(MenuTest, RomEntriesActOnThePluginsSelectedSound) {
    open();
    const char* expected[] = {"initSound 6",
                              "randomSound 6",
                              "loadFactorySound 6 0 0",
                              "loadFactorySound 6 1 0",
                              "loadFactorySound 6 2 0",
                              "loadFactorySound 6 0 2",
                              "loadFactorySound 6 1 2",
                              "loadFactorySound 6 2 2",
                              "loadFactorySound 6 0 4",
                              "loadFactorySound 6 1 4",
                              "loadFactorySound 6 2 4",
                              nullptr,
                              "initKit",
                              "randomKit",
                              "loadFactoryKit 0",
                              "loadFactoryKit 1",
                              "loadFactoryKit 2",
                              "loadFactoryKit 3",
                              "loadFactoryKit 4",
                              "loadFactoryKit 5",
                              "loadFactoryKit 6",
                              "loadFactoryKit 7"};
    ASSERT_EQ(editor->menuRom()->getNbEntries(), 22);
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        // The plug-in's selection moved and the panel has not seen it yet.
        setNative(globalParamIndex(kSelectedSound), 6.0f);
        recorder->commands.clear();
        openKitSubmenu(0);
        EXPECT_EQ(frame().popups().back(), editor->menuRom());
        click(entry(editor->menuRom(), i));
        if (expected[i] == nullptr) {
            EXPECT_TRUE(recorder->commands.empty());
            click({400, 450});
        } else {
            EXPECT_EQ(recorder->commands, std::vector<std::string>{expected[i]});
        }
        EXPECT_EQ(frame().popupMenu(), nullptr);
        editor->idle();
        setNative(globalParamIndex(kSelectedSound), 1.0f);
        editor->idle();
    }
}

TEST_F(MenuTest, KitSoundSubmenusLoadThatSound) {
    open();
    for (int kit : {0, 3, 15}) {
        for (int sound : {0, 5, 23}) {
            recorder->commands.clear();
            openKitSubmenu(2 + kit);
            gui::COptionMenu* sub = editor->menuKitSounds(kit);
            EXPECT_EQ(frame().popups().back(), sub);
            ASSERT_EQ(sub->getNbEntries(), 24);
            click(entry(sub, sound));
            EXPECT_EQ(recorder->commands,
                      std::vector<std::string>{"loadSoundFromKit " + std::to_string(kit) + " " +
                                               std::to_string(sound)});
        }
    }
}

TEST_F(MenuTest, MenusFollowNamesChangedAnywhere) {
    open();
    // From another thread: only marked, rebuilt at the panel's next idle.
    std::thread host([&] {
        char name[] = "-";
        plugin->setProgramName(name);
    });
    host.join();
    EXPECT_STRNE(editor->menuKit()->getEntry(2), "-");
    editor->idle();
    EXPECT_STREQ(editor->menuKit()->getEntry(2), "-");
    EXPECT_FALSE(editor->menuKit()->isSeparator(2)) << "a kit named \"-\" is an entry";
    EXPECT_TRUE(editor->menuKit()->isSeparator(1));

    // A kit loaded from the ROM menu, while the kit menu is open, renames kit 0 and its sounds.
    openKitSubmenu(0);
    click(entry(editor->menuRom(), 15));  // "909 Kit"
    editor->idle();
    char name[64] = {};
    plugin->getProgramNameIndexed(0, 0, name);
    EXPECT_STREQ(name, "909 Kit");
    EXPECT_STREQ(editor->menuKit()->getEntry(2), "909 Kit");
    plugin->getKitSoundName(0, 0, name);
    EXPECT_STREQ(editor->menuKitSounds(0)->getEntry(0), name);

    // The host copies the program: the target kit's title follows.
    plugin->copyProgram(4);
    editor->idle();
    EXPECT_STREQ(editor->menuKit()->getEntry(2 + 4), "909 Kit");

    // A renamed sound shows in the current kit's sound menu.
    click(keyPoint(2, 50), gui::kAlt);
    hostKey(kHostEnd);
    type("!");
    hostKey(kHostReturn);
    editor->idle();
    plugin->getKitSoundName(0, 2, name);
    EXPECT_STREQ(editor->menuKitSounds(0)->getEntry(2), name);
    EXPECT_EQ(std::string(name).back(), '!');
}

TEST_F(MenuTest, SoloIsShownOnEveryOpen) {
    open();
    click({72, 18});
    EXPECT_TRUE(plugin->isSoloSelectedSound());
    EXPECT_TRUE(editor->soundKeys()->isSolo());
    EXPECT_TRUE(hostCalls().empty()) << "solo is no parameter edit";
    editor->close();
    open();
    EXPECT_EQ(editor->solo()->getValue(), 1.0f);
    EXPECT_TRUE(editor->soundKeys()->isSolo());
    click({72, 18});
    EXPECT_FALSE(plugin->isSoloSelectedSound());
}

TEST_F(MenuTest, OpenMenusLookRight) {
    open();
    struct Case {
        const char* golden;
        std::vector<CPoint> clicks;
    };
    const Case cases[] = {
        {"menu_edit.png", {kEditButton}},
        {"menu_rom.png", {kKitButton, {140, 33}}},
        {"menu_kit_sounds.png", {kKitButton, {140, 66}}},
        {"menu_sync.png", {{440, 220}}},
    };
    for (const Case& c : cases) {
        for (const CPoint& p : c.clicks) click(p);
        editor->idle();
        EXPECT_EQ(unlikeGolden(window->screen(), c.golden), 0) << c.golden;
        click({760, 500});  // closes
        EXPECT_EQ(frame().popupMenu(), nullptr);
    }
}

}  // namespace
}  // namespace drubel::test
