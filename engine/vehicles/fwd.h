#pragma once

namespace engine {
enum class ControlScheme;
struct DriveCommand;
struct VehicleView;
class DriveBrain;
class BrainList;
struct SuspensionSettings;
struct RayWheel;
struct BikeSettings;
class BikeController;
class BikeAutopilot;
class BikeCameraRig;
class BikeAnimationRig;
struct CarSettings;
class CarControllerSettings;
class CarController;
class WheelCollider;
struct StuckRecovery;
class AIDriver;
class WaypointContainer;
class ChaseCamera;
}  // namespace engine
