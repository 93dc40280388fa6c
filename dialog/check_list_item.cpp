// The check list's entries.
#include "dialog/check_list_item.h"

// Null stands both for a null label and for a failed allocation, so callers treat the two alike.
static LPSTR CopyText(LPCSTR label) {
    if (!label) return NULL;
    LPSTR copy = (LPSTR)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)lstrlenA(label) + 1);
    if (copy) lstrcpyA(copy, label);
    return copy;
}

GCheckListITEM::GCheckListITEM() : text(NULL), state(CHECK_UNCHECKED), threeState(0), disabled(0) {}

// threeState follows from the initial state, so an item that starts in the third state can come
// back to it by Toggle.
GCheckListITEM::GCheckListITEM(LPCSTR label, int initialState)
    : text(CopyText(label)), state(initialState), threeState(initialState == CHECK_THIRD_STATE ? 1 : 0),
      disabled(0) {}

GCheckListITEM::~GCheckListITEM() {
    if (text) HeapFree(GetProcessHeap(), 0, text);
}

void GCheckListITEM::SetText(LPCSTR label) {
    // The old text goes before the new copy is made, so `label` must not point into this item's
    // own text.
    if (text) HeapFree(GetProcessHeap(), 0, text);
    text = CopyText(label);
}

void GCheckListITEM::GetText(LPSTR buffer, int size) const {
    if (!buffer || size <= 0) return;
    // An item without a label thus yields an empty string.
    buffer[0] = 0;
    if (text) lstrcpynA(buffer, text, size);
}

void GCheckListITEM::Check() {
    state = CHECK_CHECKED;
}

void GCheckListITEM::Uncheck() {
    state = CHECK_UNCHECKED;
}

void GCheckListITEM::SetThirdState() {
    state = CHECK_THIRD_STATE;
    threeState = 1;
}

void GCheckListITEM::SetThreeState(int flag) {
    threeState = flag;
    if (flag == 0 && state == CHECK_THIRD_STATE) Check();
}

void GCheckListITEM::Enable(int flag) {
    disabled = flag == 0 ? 1 : 0;
}

int GCheckListITEM::IsEnabled() const {
    return disabled == 0 ? 1 : 0;
}

// This does not look at `disabled`: the check list's handlers ask IsEnabled before they call it.
void GCheckListITEM::Toggle() {
    if (threeState) {
        if (state == CHECK_THIRD_STATE) Uncheck();
        else if (state == CHECK_CHECKED) SetThirdState();
        else Check();
    } else {
        if (state == CHECK_CHECKED) Uncheck();
        else Check();
    }
}
