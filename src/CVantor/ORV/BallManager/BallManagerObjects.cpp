// The classes of the ball manager's library in the order in which they
// register with the engine: the hot-seat handler; the drains, then the
// ball objects (the ball physics' own classes, named here for their place);
// the launchers and the ball savers; the extra-ball handler, the score
// display setup and the ball manager; the ball manager interface and the
// ranking; then the remaining ball objects. Every name is a class's; one
// that a program does not link is passed over.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(BallManagerObjects,
                              "HotSeatHandler",
                              "BalloutBase", "Ballout", "OwnedBallout",
                              "ArcadeFX", "VTBall",
                              "LauncherBase", "PlungerLauncher", "PlungerLauncer_preNG", "Launcher",
                              "BallSaverBase", "BallSaver", "BallSaverNG",
                              "ExtraBallHandler", "ScoreDisplaySetup", "BallManager",
                              "BallManagerInterface", "Ranking",
                              "VapourTrail", "BallMoverNG", "Vacuum", "WackySpeedKeeper", "DebugLastLaunched",
                              "BallCaptureInterface", "DistanceMeter", "RawVelocityController",
                              "VTPendulumBallConstraint", "BallCollisionParameters", "BallMover", "DBG_BallMover",
                              "Explosion", "ShadowBox", "DirectionalSpeed", "BallInformator", "AttachBallToSpline",
                              "SlowBox");
