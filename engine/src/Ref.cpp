#include "engine/Ref.h"

#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    assert(count_ > 0);
    if (--count_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: what it holds at exit stays reachable, not leaked.
    static auto* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::drain() {
    // A destructor may autorelease more objects; they wait for the next drain.
    std::vector<Ref*> objects;
    objects.swap(objects_);
    for (Ref* object : objects)
        object->release();
}

}  // namespace eng
