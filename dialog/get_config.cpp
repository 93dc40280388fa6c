// The port dialog's record and the selection it owns.
#include "dialog/port_dialog.h"

GetConfigDATA::GetConfigDATA()
    : title(NULL), monitorName(NULL), portCount(0), ports(NULL), nameEditable(0), portName(NULL),
      selectedCount(0), selected(NULL) {}

GetConfigDATA::~GetConfigDATA() {
    // Storing null releases whatever array the record still holds.
    StoreSelection(this, NULL, 0);
}

void StoreSelection(GetConfigDATA* config, int* selected, int count) {
    // Handing back the array already held must not free it; then just the count changes.
    if (config->selected && config->selected != selected) HeapFree(GetProcessHeap(), 0, config->selected);
    config->selected = selected;
    config->selectedCount = count;
}
