// The check list's entries: states, flags, labels.
#include "host_fixture.h"

#include "dialog/check_list_item.h"

#include <string>
#include <vector>

namespace {

// Exercises single entries through their methods and public fields, with no list box or window, so
// that state, flags and label are checked apart from painting. The state tests follow how the
// three-state flag and the state bear on each other. The label test counts live heap blocks around
// an entry's lifetime to see that replaced labels and the last one are freed.
class CheckListItemTest : public HostTest {};

TEST_F(CheckListItemTest, StartsEmptyOrFromATextAndAState) {
    GCheckListITEM plain;
    EXPECT_EQ(plain.text, nullptr);
    EXPECT_EQ(plain.state, CHECK_UNCHECKED);
    EXPECT_EQ(plain.threeState, 0);
    EXPECT_EQ(plain.disabled, 0);

    GCheckListITEM third("LPT1:", CHECK_THIRD_STATE);
    EXPECT_STREQ(third.text, "LPT1:");
    EXPECT_EQ(third.state, CHECK_THIRD_STATE);
    EXPECT_EQ(third.threeState, 1) << "the third state brings the three-state flag";
    GCheckListITEM checked("COM1:", CHECK_CHECKED);
    EXPECT_EQ(checked.threeState, 0);
}

TEST_F(CheckListItemTest, ToggleCycles) {
    struct Case {
        int threeState;
        std::vector<int> states;  // from unchecked, after each toggle
    } cases[] = {
        {0, {CHECK_CHECKED, CHECK_UNCHECKED, CHECK_CHECKED}},
        {1, {CHECK_CHECKED, CHECK_THIRD_STATE, CHECK_UNCHECKED, CHECK_CHECKED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threeState);
        GCheckListITEM item;
        item.SetThreeState(c.threeState);
        // One item runs through the whole row without a reset, so each expected state is also
        // where the next toggle starts, and the last one shows the cycle closing.
        for (int expected : c.states) {
            item.Toggle();
            EXPECT_EQ(item.state, expected);
        }
    }
    GCheckListITEM odd;  // a two-state item in a state it should not have toggles to checked
    odd.state = 7;
    odd.Toggle();
    EXPECT_EQ(odd.state, CHECK_CHECKED);
}

TEST_F(CheckListItemTest, ClearingThreeStateMovesOnlyTheThirdStateToChecked) {
    struct Case {
        int state;
        int after;
    } cases[] = {{CHECK_THIRD_STATE, CHECK_CHECKED}, {CHECK_CHECKED, CHECK_CHECKED}, {CHECK_UNCHECKED, CHECK_UNCHECKED}};
    for (const Case& c : cases) {
        GCheckListITEM item;
        if (c.state == CHECK_THIRD_STATE) item.SetThirdState();
        else item.state = c.state;
        // In the last two rows the flag is already 0, so the call must leave the state alone.
        item.SetThreeState(0);
        EXPECT_EQ(item.state, c.after);
        EXPECT_EQ(item.threeState, 0);
    }
    GCheckListITEM flagged;
    flagged.SetThreeState(5);
    EXPECT_EQ(flagged.threeState, 5) << "the flag is stored as given";
}

TEST_F(CheckListItemTest, EnableAndIsEnabled) {
    GCheckListITEM item;
    EXPECT_EQ(item.IsEnabled(), 1);
    item.Enable(0);
    EXPECT_EQ(item.disabled, 1);
    EXPECT_EQ(item.IsEnabled(), 0);
    // The 42 is reduced to yes or no: disabled becomes 0 and IsEnabled answers exactly 1.
    item.Enable(42);
    EXPECT_EQ(item.disabled, 0);
    EXPECT_EQ(item.IsEnabled(), 1);
}

TEST_F(CheckListItemTest, LabelsAreOwnedCopies) {
    size_t before = host::LiveHeapBlocks();
    {
        char source[] = "VOLAX1";
        GCheckListITEM item;
        item.SetText(source);
        source[0] = 'X';
        EXPECT_STREQ(item.text, "VOLAX1");
        item.SetText("\\\\server\\printer");
        EXPECT_STREQ(item.text, "\\\\server\\printer");
        EXPECT_EQ(host::LiveHeapBlocks(), before + 1) << "the old copy is released";

        char small[5];
        item.GetText(small, sizeof small);
        // Five bytes hold four characters and the terminator, so the label is cut after \\se.
        EXPECT_STREQ(small, "\\\\se");
        item.SetText(NULL);
        EXPECT_EQ(item.text, nullptr);
        // The buffer still holds the cut label, so the empty result shows that GetText writes to
        // it even without a label.
        item.GetText(small, sizeof small);
        EXPECT_STREQ(small, "");

        host::FailAllocation(1);
        item.SetText("LPT2:");
        EXPECT_EQ(item.text, nullptr) << "without memory the item has no label";
        // This label is still held when the block ends, so the final count also covers the
        // destructor.
        item.SetText("LPT3:");
    }
    EXPECT_EQ(host::LiveHeapBlocks(), before);
}

}  // namespace
