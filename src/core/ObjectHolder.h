#pragma once
// The parent of objects created at run time that must not move with their creator, and the
// component that runs delayed routines for objects that are inactive. It is registered as the
// singleton of all components, so Instance() hands out an engine::Component.

#include "core/Singleton.h"

class ObjectHolder : public Singleton<engine::Component> {
public:
    static void Reflect(engine::TypeBuilder<ObjectHolder>& t) { ReflectSingleton(t); }
};
