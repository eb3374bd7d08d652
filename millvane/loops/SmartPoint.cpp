/*
 * Keeps a section's points in a doubly linked list sorted by t, refusing near-duplicates and
 * values past the span.
 */
#include "millvane/loops/SmartPoint.h"

#include <cmath>

int CSmartPointList::Insert(CSmartPoint* p) {
  if (!p) return 0;
  // Written as !(t <= ...) so that a NaN t is refused as well. Inserting 0.5 into 0.2, 0.7 stops
  // the walk at 0.7, so 0.5 goes after 0.2.
  if (!(p->t <= 1.000001)) {
    delete p;
    return 0;
  }
  CSmartPoint* after = nullptr;  // last point with t below p's
  for (CSmartPoint* q = head; q; q = q->next) {
    if (std::fabs(q->t - p->t) < 1e-10) {
      delete p;
      return 0;
    }
    if (q->t < p->t) after = q;
    else break;
  }
  p->prev = after;
  p->next = after ? after->next : head;
  if (p->next) p->next->prev = p;
  else tail = p;
  if (after) after->next = p;
  else head = p;
  ++count;
  return 1;
}

void CSmartPointList::Append(CSmartPoint* p) {
  p->prev = tail;
  p->next = nullptr;
  if (tail) tail->next = p;
  else head = p;
  tail = p;
  ++count;
}

void CSmartPointList::Clear() {
  CSmartPoint* p = head;
  while (p) {
    CSmartPoint* n = p->next;
    delete p;
    p = n;
  }
  head = tail = nullptr;
  count = 0;
}
