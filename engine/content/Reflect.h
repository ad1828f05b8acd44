#pragma once
// What a header needs to declare a class's field registration, static void Reflect(TypeBuilder<T>&),
// or a folder's Register*Types(TypeRegistry&), without the registry and its JSON codecs. The .cpp
// that defines Reflect includes TypeRegistry.h.

namespace engine {

template <class T> class TypeBuilder;
class TypeRegistry;

} // namespace engine
