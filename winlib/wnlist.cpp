// LIST: a singly linked list of caller-owned item pointers. Nodes and the
// record come from WnMalloc; the items are never touched.
#include "winlib/wnlist.h"

#include "winlib/wnerror.h"
#include "winlib/wnmalloc.h"

namespace {

const char* const FullMessage[] = {"Insufficient memory", nullptr};

// A node for a list that can count one more; a list whose 16-bit count is
// at its largest is full, and that is reported as memory running out.
LISTNODE* NewNode(const LIST* l, void* item, LISTNODE* next) {
    if (l->count == INT16_MAX) {
        WnError(FullMessage);
        return nullptr;
    }
    auto* node = static_cast<LISTNODE*>(WnMalloc(sizeof(LISTNODE)));
    if (!node) return nullptr;
    node->next = next;
    node->item = item;
    return node;
}

}  // namespace

LIST* ListCreate() {
    return static_cast<LIST*>(WnMalloc(sizeof(LIST)));
}

void* ListAppend(LIST* l, void* item) {
    LISTNODE* node = NewNode(l, item, nullptr);
    if (!node) return nullptr;
    if (l->count)
        l->tail->next = node;
    else
        l->head = node;
    l->tail = node;
    l->count++;
    return item;
}

void* ListInsert(LIST* l, void* item) {
    LISTNODE* node = NewNode(l, item, l->head);
    if (!node) return nullptr;
    l->head = node;
    if (l->count == 0) l->tail = node;
    l->count++;
    return item;
}

// Goes after every listed item that the new one does not sort below, so
// equal items keep the order in which they came.
void* ListSortInsert(LIST* l, void* item, LISTCMP cmp) {
    LISTNODE* node = NewNode(l, item, nullptr);
    if (!node) return nullptr;
    LISTNODE* passed = nullptr;
    LISTNODE* at = l->count ? l->head : nullptr;
    while (at && cmp(item, at->item) >= 0) {
        passed = at;
        at = at->next;
    }
    if (passed) {
        node->next = passed->next;
        passed->next = node;
    } else {
        node->next = l->count ? l->head : nullptr;
        l->head = node;
    }
    if (!node->next) l->tail = node;
    l->count++;
    return item;
}

void* ListIndex(LIST* l, int16_t index) {
    if (index < 0 || index >= l->count) return nullptr;
    LISTNODE* node = l->head;
    while (index-- > 0) node = node->next;
    l->current = node;
    return node->item;
}

void* ListStep(LIST* l) {
    if (!l->current) return nullptr;
    l->current = l->current->next;
    return l->current ? l->current->item : nullptr;
}

void* ListPull(LIST* l) {
    if (l->count <= 0) return nullptr;
    LISTNODE* node = l->head;
    l->head = node->next;
    if (l->current == node) l->current = node->next;
    void* item = node->item;
    WnFree(node);
    l->count--;
    return item;
}

int16_t ListSize(LIST* l) {
    return l->count;
}

int16_t ListKill(LIST* l) {
    if (!l) return 0;
    LISTNODE* node = l->count ? l->head : nullptr;
    while (node) {
        LISTNODE* next = node->next;
        WnFree(node);
        node = next;
    }
    WnFree(l);
    return 0;
}
