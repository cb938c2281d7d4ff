// The fixed-point kernel's intrusive circular doubly linked list, whose nodes
// are the objects themselves and whose head is a node used as the sentinel.
#pragma once

namespace Zantiq::Orvella::ShapeKernel {

class CQueue {
public:
    CQueue() : fNext(this), fPrev(this) {}
    virtual ~CQueue() = default;
    virtual void Dummy() {}

    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    CQueue* Next() const { return fNext; }
    CQueue* Prev() const { return fPrev; }
    // As a head: true when no node is linked.
    bool IsEmptyQueue() const { return fNext == this; }
    // As a head: links node at the tail (just before the head).
    void Append(CQueue* node) { InsertBefore(node); }
    // As a member (or a head, which makes it Append): links node just before this one.
    void InsertBefore(CQueue* node) {
        node->fPrev = fPrev;
        node->fNext = this;
        fPrev->fNext = node;
        fPrev = node;
    }
    // As a head: links node at the front.
    void Prepend(CQueue* node) { fNext->InsertBefore(node); }
    // Joins the neighbours; the node then points to itself, so that a second
    // unlink or a destructor walk cannot reach the list it left.
    void Unlink() {
        fPrev->fNext = fNext;
        fNext->fPrev = fPrev;
        fNext = fPrev = this;
    }

private:
    CQueue* fNext;
    CQueue* fPrev;
};

} // namespace Zantiq::Orvella::ShapeKernel
