// One entry of the check list: a label, a state and two flags.
#pragma once

#include "winapi.h"
#include "core/record_sizes.h"

#define CHECK_UNCHECKED 0
#define CHECK_CHECKED 1
#define CHECK_THIRD_STATE 2

// state is CHECK_THIRD_STATE only while threeState is nonzero: whatever sets the third state also
// sets threeState, and clearing threeState turns a third-state item into a checked one.
class GCheckListITEM {
public:
    GCheckListITEM();                        // no text, unchecked, two-state, enabled
    GCheckListITEM(LPCSTR label, int initialState);
    ~GCheckListITEM();
    GCheckListITEM(const GCheckListITEM&) = delete;
    GCheckListITEM& operator=(const GCheckListITEM&) = delete;

    // Replaces the label with a copy of `label`. Without memory for the copy (or for a null
    // label) the item has no label and is drawn with an empty one.
    void SetText(LPCSTR label);
    // Copies the label into `buffer`: at most size - 1 characters and a NUL.
    void GetText(LPSTR buffer, int size) const;
    void Check();
    void Uncheck();
    void SetThirdState();
    void SetThreeState(int flag);
    void Enable(int flag);
    int IsEnabled() const;
    // The user's toggle: unchecked -> checked (-> third state, for a three-state item) -> unchecked.
    void Toggle();

    LPSTR text;      // owned copy of the label, null until the first SetText
    int state;       // CHECK_UNCHECKED, CHECK_CHECKED or CHECK_THIRD_STATE
    int threeState;  // nonzero: Toggle goes through three states
    int disabled;    // nonzero: the user cannot toggle it; drawn grey
};

static_assert(sizeof(GCheckListITEM) == SIZE_CHECK_LIST_ITEM, "a pointer and three 32-bit integers");
