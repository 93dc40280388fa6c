#include "admin/catalogue.h"

void ReleasePortList(EnumPortDATA* list) {
    if (list->ports) HeapFree(GetProcessHeap(), 0, list->ports);
    list->ports = NULL;
    list->count = 0;
}
