#pragma once

namespace engine {
class Object;
class GameObject;
class Component;
class Transform;
class World;
class Routine;
class SceneRegistry;
class TemplateRegistry;
class AsyncOperation;
class MainThreadQueue;
class InputState;
class Random;  // NOLINT(bugprone-forward-declaration-namespace): ours, not gtest's
struct TimeState;
struct Collision;
template <class T>
class Handle;
}  // namespace engine
