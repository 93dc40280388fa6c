// The port dialog: what it shows, the ticks it starts with and returns, the name check on OK,
// and Cancel.
#include "port_dialog_fixture.h"
#include "core/registry_layout.h"
#include "draw_calls.h"

namespace {

using host::user::Cancel;
using host::user::Click;
using host::user::Ok;
using host::user::Then;
using host::user::Type;

TEST_F(PortDialogTest, ShowsTheRecord) {
    for (int editable : {1, 0}) {
        SCOPED_TRACE(editable);
        Then([&](HWND dialog) {
            char text[80];
            GetWindowTextA(dialog, text, sizeof text);
            EXPECT_STREQ(text, config.title);
            GetDlgItemTextA(dialog, IDC_PORT_NAME, text, sizeof text);
            EXPECT_STREQ(text, "VOLAX2");
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_PORT_NAME)), editable);
            GetDlgItemTextA(dialog, IDC_MONITOR_NAME, text, sizeof text);
            EXPECT_STREQ(text, MONITOR_NAME);
            EXPECT_EQ(GetPortDialogState(dialog)->config, &config);
            EXPECT_EQ(GetPortDialogState(dialog)->list, GetDlgItem(dialog, IDC_PORT_LIST));
            EXPECT_EQ(SendMessageA(GetPortDialogState(dialog)->list, LB_GETCOUNT, 0, 0), (LRESULT)names.size());
            for (size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(GetCheckListItem(GetPortDialogState(dialog)->list, (int)i), &GetPortDialogState(dialog)->items[i]);
                EXPECT_STREQ(GetPortDialogState(dialog)->items[i].text, names[i].c_str());
            }
            EXPECT_EQ(SendMessageA(GetPortDialogState(dialog)->list, LB_GETCURSEL, 0, 0), LB_ERR) << "no entry is selected";
            EXPECT_EQ(SendMessageA(GetPortDialogState(dialog)->list, LB_GETTOPINDEX, 0, 0), 0);
        });
        Ok();
        EXPECT_EQ(Run(editable), IDOK);
    }
}

TEST_F(PortDialogTest, BringsTheOwnersTopWindowAndItselfToTheFront) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Printer Properties";
    RegisterClassA(&wc);
    HWND top = CreateWindowExA(0, "Printer Properties", "", WS_VISIBLE, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    HWND page = CreateWindowExA(0, "Printer Properties", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, top, NULL, NULL, NULL);
    HWND shown = NULL;
    Then([&](HWND dialog) { shown = dialog; });
    Cancel();
    EXPECT_EQ(Run(1, {}, page), IDCANCEL);
    EXPECT_EQ(host::BroughtToTop(), (std::vector<HWND>{top, shown}));
}

TEST_F(PortDialogTest, StartsWithTheStoredTicksAndReturnsThemInOrder) {
    struct Case {
        std::vector<int> stored, ticked;
    } cases[] = {
        {{5, 2}, {2, 5}},
        {{3, 3}, {3}},  // an index that stands twice ticks once, and comes back once
        {{8, 0, 4}, {0, 4, 8}},
        {{}, {}},
        {{-1, 9, 1}, {1}},  // indices without a candidate tick nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        Then([&](HWND dialog) { EXPECT_EQ(Ticked(dialog), c.ticked); });
        Ok();
        EXPECT_EQ(Run(0, c.stored), IDOK);
        EXPECT_EQ(Selected(), c.ticked);
        EXPECT_EQ(config.selectedCount, (int)c.ticked.size());
        if (c.ticked.empty()) EXPECT_EQ(config.selected, nullptr) << "no array for an empty choice";
    }
}

TEST_F(PortDialogTest, TheUsersTicksComeBackInCandidateOrder) {
    Click(IDC_PORT_LIST, 5, EntryY(7));                // box of LPT3: ticks it
    Click(IDC_PORT_LIST, 60, EntryY(3));               // the label selects \\server\laser
    host::user::Key(IDC_PORT_LIST, VK_SPACE);          // and the space key ticks it
    host::user::DoubleClick(IDC_PORT_LIST, 5, EntryY(1));  // a double click ticks COM1: once
    Click(IDC_PORT_LIST, 5, EntryY(5));                // DevPort was ticked: now it is not
    Then([](HWND dialog) {
        EXPECT_EQ(Ticked(dialog), (std::vector<int>{1, 3, 7}));
        GetCheckListItem(GetPortDialogState(dialog)->list, 0)->SetThirdState();  // a third state does not count
    });
    Ok();
    EXPECT_EQ(Run(0, {5}), IDOK);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(host::user::RefusedInputs(), 0u);
}

TEST_F(PortDialogTest, AFreeNameIsTakenOverAndTheFixedOneIsNotChecked) {
    Type(IDC_PORT_NAME, "VOLAX9");
    Ok();
    EXPECT_EQ(Run(1), IDOK);
    EXPECT_STREQ(portName, "VOLAX9");
    EXPECT_TRUE(host::MessageBoxes().empty());

    // Configuring: the name is fixed, neither typed, nor checked, nor copied.
    lstrcpyA(portName, "LPT1:");
    unsigned spoolerCalls = host::SpoolerCallCount();
    Type(IDC_PORT_NAME, "OTHER");
    Ok();
    EXPECT_EQ(Run(0), IDOK);
    EXPECT_STREQ(portName, "LPT1:");
    EXPECT_EQ(host::user::RefusedInputs(), 1u) << "the disabled field took no input";
    EXPECT_EQ(host::SpoolerCallCount(), spoolerCalls);
    EXPECT_TRUE(host::MessageBoxes().empty());
}

// A name that cannot be a new port is refused in the dialog: a message, the dialog open with
// the user's ticks, the name selected for typing over; a name that can follows.
TEST_F(PortDialogTest, ANameThatCannotBeANewPortIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"lpt1:", "The port lpt1: already exists."},
        {"COM1:", "The port COM1: already exists."},
        {"devport", "The port devport already exists."},
        {"", "Type a name."},
        {"Office\\Upstairs", "No \\ or , in Office\\Upstairs."},
        {"\\", "No \\ or , in \\."},
        {"Front,Back", "No \\ or , in Front,Back."},
        {",", "No \\ or , in ,."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        host::Reset();
        SetUp();
        Type(IDC_PORT_NAME, c.typed);
        Click(IDC_PORT_LIST, 5, EntryY(2));
        HWND shown = NULL;
        Then([&](HWND dialog) { shown = dialog; });
        Ok();
        Then([&](HWND dialog) {
            EXPECT_EQ(dialog, shown) << "still open";
            ASSERT_EQ(host::MessageBoxes().size(), 1u);
            const host::MessageBoxCall& box = host::MessageBoxes()[0];
            EXPECT_EQ(box.owner, dialog);
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.caption, MONITOR_NAME);
            EXPECT_EQ(box.style, (UINT)MB_OK);
            EXPECT_EQ(Ticked(dialog), (std::vector<int>{2, 4})) << "the ticks stay";
            LRESULT selection = SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_GETSEL, 0, 0);
            EXPECT_EQ(LOWORD(selection), 0) << "the whole name is selected";
            EXPECT_EQ(HIWORD(selection), lstrlenA(c.typed));
            EXPECT_STREQ(portName, "VOLAX2");
        });
        Type(IDC_PORT_NAME, "VOLAX3");
        Ok();
        EXPECT_EQ(Run(1, {4}), IDOK);
        EXPECT_STREQ(portName, "VOLAX3");
        EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
        EXPECT_EQ(host::MessageBoxes().size(), 1u);
        TearDown();
    }
}

// The dialog decides nothing about names itself: it asks the check its record carries, and no
// spooler or registry is needed to make a name taken.
std::vector<std::string> checkedNames;
BOOL CheckSaysTaken(LPCSTR name, BOOL* taken) {
    checkedNames.push_back(name);
    *taken = TRUE;
    return TRUE;
}
BOOL CheckSaysFree(LPCSTR name, BOOL* taken) {
    checkedNames.push_back(name);
    *taken = FALSE;
    return TRUE;
}
BOOL CheckCannotTell(LPCSTR name, BOOL* taken) {
    checkedNames.push_back(name);
    *taken = TRUE;  // to be ignored: the check could not be made
    return FALSE;
}

TEST_F(PortDialogTest, TheRecordsNameCheckDecidesWhetherANameIsTaken) {
    struct Case {
        PortNameCHECK check;
        bool refused;
        size_t checks;
    } cases[] = {{CheckSaysTaken, true, 1}, {CheckSaysFree, false, 1}, {CheckCannotTell, false, 1}, {nullptr, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checks);
        host::Reset();
        SetUp();
        checkedNames.clear();
        Type(IDC_PORT_NAME, "LPT1:");
        Ok();
        if (c.refused) Cancel();
        Fill(1, {});
        config.nameCheck = c.check;
        unsigned spoolerCalls = host::SpoolerCallCount();
        EXPECT_EQ(DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(IDD_PORT_DIALOG), NULL, PortDialogProc,
                                  (LPARAM)&config),
                  c.refused ? IDCANCEL : IDOK);
        EXPECT_EQ(host::MessageBoxes().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(checkedNames.size(), c.checks);
        if (c.checks) EXPECT_EQ(checkedNames[0], "LPT1:");
        EXPECT_STREQ(portName, c.refused ? "VOLAX2" : "LPT1:");
        EXPECT_EQ(host::SpoolerCallCount(), spoolerCalls) << "the dialog asks nobody but its check";
        TearDown();
    }
}

// The name field takes 63 characters: the 64th and later keys are not taken, so the name the
// user sees is the name that is checked and returned.
TEST_F(PortDialogTest, TheNameFieldTakesAtMost63Characters) {
    std::string typed(70, 'N'), kept(63, 'N');
    std::string shown;
    Type(IDC_PORT_NAME, typed);
    Then([&](HWND dialog) {
        char text[128];
        GetDlgItemTextA(dialog, IDC_PORT_NAME, text, sizeof text);
        shown = text;
    });
    Ok();
    EXPECT_EQ(Run(1), IDOK);
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(std::string(portName), kept);
}

// A longer name can only be put there by another program, past the field's limit: it is not
// cut to another port's name but refused, and the dialog stays open.
TEST_F(PortDialogTest, ALongerNameSetFromOutsideIsRefused) {
    std::string kept(63, 'M');
    Then([](HWND dialog) { SetDlgItemTextA(dialog, IDC_PORT_NAME, std::string(64, 'M').c_str()); });
    Ok();
    Then([&](HWND dialog) {
        // This step runs only while the dialog is still open.
        LRESULT selection = SendMessageA(GetDlgItem(dialog, IDC_PORT_NAME), EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(selection), 63) << "the characters beyond the limit are selected";
        EXPECT_EQ(HIWORD(selection), 64);
        SetDlgItemTextA(dialog, IDC_PORT_NAME, kept.c_str());
    });
    Ok();
    EXPECT_EQ(Run(1), IDOK);
    EXPECT_EQ(std::string(portName), kept);
    EXPECT_TRUE(host::MessageBoxes().empty());
}

TEST_F(PortDialogTest, ANameThatCannotBeCheckedIsAccepted) {
    struct Case {
        const char* typed;
        bool spoolerFails;
    } cases[] = {{"LPT1:", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.spoolerFails) host::SetSpoolerMode(host::SpoolerMode::Fails);
        Type(IDC_PORT_NAME, c.typed);
        Ok();
        EXPECT_EQ(Run(1), IDOK);
        EXPECT_STREQ(portName, c.typed);
        EXPECT_TRUE(host::MessageBoxes().empty());
    }
}

TEST_F(PortDialogTest, CancelLeavesTheRecordAsItWas) {
    Type(IDC_PORT_NAME, "CHANGED");
    Click(IDC_PORT_LIST, 5, EntryY(0));
    Click(IDC_PORT_LIST, 5, EntryY(6));
    int* before = NULL;
    Then([&](HWND dialog) { before = config.selected; });
    Cancel();
    EXPECT_EQ(Run(1, {6, 2}), IDCANCEL);
    EXPECT_STREQ(portName, "VOLAX2");
    EXPECT_EQ(config.selected, before);
    EXPECT_EQ(Selected(), (std::vector<int>{6, 2}));
}

TEST_F(PortDialogTest, AnOverlongMessageIsCutToTheBuffer) {
    // 250 characters before the name: the message would need 250 + 63 characters.
    Install(PortDialogResources(std::string(250, 'x') + "%s"));
    std::string name(63, 'N');
    host::RegistryCreateKey(std::string(MANAGER_KEY) + "\\" CATEGORY_USER "\\" + name);
    Type(IDC_PORT_NAME, name);
    Ok();
    Cancel();
    EXPECT_EQ(Run(1), IDCANCEL);
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_EQ(host::MessageBoxes()[0].text, std::string(250, 'x') + "NNNNN") << "255 characters";
}

TEST_F(PortDialogTest, AnEmptyCatalogue) {
    names.clear();
    Then([](HWND dialog) { EXPECT_EQ(SendMessageA(GetPortDialogState(dialog)->list, LB_GETCOUNT, 0, 0), 0); });
    host::user::Key(IDC_PORT_LIST, VK_SPACE);
    Ok();
    EXPECT_EQ(Run(1, {0}), IDOK);
    EXPECT_EQ(config.selectedCount, 0);
    EXPECT_EQ(config.selected, nullptr);
}

TEST_F(PortDialogTest, TheListIsPaintedThroughTheDialog) {
    Click(IDC_PORT_LIST, 60, EntryY(4));
    Then([](HWND dialog) {
        host::PaintNow();
        RECT client;
        GetClientRect(GetPortDialogState(dialog)->list, &client);
        const std::vector<host::DrawCall>& drawn = host::WindowDrawing(GetPortDialogState(dialog)->list);
        EXPECT_TRUE(draw::Covers(drawn, client.right, client.bottom)) << "every pixel of the list is painted";
        auto entry = [&](int i) { return draw::LastDrawnIn(drawn, RECT{0, 16 * i, client.right, 16 * i + 16}); };
        auto has = [](const std::vector<std::string>& calls, const std::string& start) {
            for (const std::string& c : calls)
                if (c.compare(0, start.size(), start) == 0) return true;
            return false;
        };
        EXPECT_TRUE(has(entry(2), "line ")) << "COM2: is ticked";
        EXPECT_FALSE(has(entry(1), "line ")) << "COM1: is not";
        EXPECT_TRUE(has(entry(4), "text 17,65 \"RAW1\" ffffff on 000080")) << "RAW1 is selected";
    });
    Ok();
    EXPECT_EQ(Run(0, {2, 8}), IDOK);
}

TEST_F(PortDialogTest, ADialogThatCannotShowTheCandidatesEndsAtOnce) {
    // No memory for the item array (the first allocation the dialog makes), or a template without
    // the check list: the dialog ends with -1, which its caller takes as a cancel.
    Then([](HWND) { ADD_FAILURE() << "the dialog should not wait for input"; });
    Fill(1, {3});
    host::FailAllocation(1);
    EXPECT_EQ(DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(IDD_PORT_DIALOG), NULL, PortDialogProc,
                              (LPARAM)&config),
              -1);
    host::FailAllocation(0);

    host::DialogTemplate noList("", 0, 0, 220, 150);
    noList.Control("Edit", IDC_PORT_NAME, "", WS_VISIBLE | WS_TABSTOP, 50, 7, 100, 12)
        .Control("Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP, 163, 7, 50, 14);
    host::Resources r = PortDialogResources();
    host::AddDialog(r, IDD_PORT_DIALOG, noList.Classic());
    Install(r);
    EXPECT_EQ(Run(1, {3}), -1);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    EXPECT_STREQ(portName, "VOLAX2");
    host::user::Then(nullptr);  // the step above was never taken
}

}  // namespace
