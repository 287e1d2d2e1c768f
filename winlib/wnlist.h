// LIST: a singly linked list of caller-owned item pointers.
#pragma once
#include <cstdint>

struct LISTNODE {
    LISTNODE* next;
    void* item;
};

struct LIST {
    LISTNODE* head;
    LISTNODE* tail;
    LISTNODE* current;
    int16_t count;
};

using LISTCMP = int16_t (*)(const void* item, const void* listed);

LIST* ListCreate();                                      // empty list, or null
void* ListAppend(LIST* l, void* item);                   // item, or null (list unchanged)
void* ListInsert(LIST* l, void* item);                   // at the front
void* ListSortInsert(LIST* l, void* item, LISTCMP cmp);  // after every item not above it
void* ListIndex(LIST* l, int16_t index);                 // item at index (becomes current), or null
void* ListStep(LIST* l);                                 // item after the current, or null
void* ListPull(LIST* l);                                 // first item, removed; null when empty
int16_t ListSize(LIST* l);                               // items listed
int16_t ListKill(LIST* l);                               // frees nodes and record, not items; 0
