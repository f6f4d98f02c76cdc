# The demo table's objects: the table's singletons, one ball, the plunger
# lane with its launcher, the outhole, the game's start, and the playfield:
# three pop bumpers, two slingshots and three targets, each scoring, the
# stuck-ball watchdog's legal places and the tilt.
#
# A run: the ball manager starts the table and hides the ball in the ball
# house at the foot of the plunger lane; one frame later the game starts;
# each player's ball asks the launcher for a ball, the launch button fires
# it up the lane, the ball plays among the bumpers, targets and slingshots
# above the flippers, and a ball that reaches the outhole is out.
setupTypeTable([
    "StickBarrier",
    "BallManager",
    "CameraManager",
    "NudgeManager",
    "OperatorMenu",
    "SettingsHandler",
    "ScoreBoard",
    "TablePyhicsDescriptor",
    "MaterialPhysicsDescriptor",
    "Ball",
    "BallSaver",
    "PlungerLauncher",
    "PolySensor",
    "BallMover",
    "ConstINT",
    "ConstFLOAT",
    "Timer",
    "VTControllerInterface",
    "FloatNumber",
    "Arm",
    "SlingShot",
    "Bumper",
    "Collider",
    "ColliderInterface",
    "ResourceOwner",
    "Score",
    "ReplicatorINT",
])
bd = Demo
# The stuck-ball watchdog. A ball waiting for its launch rests on purpose:
# the trough (the ball house) and the lane are its legal places; without
# them the waiting ball counts as stuck, escapes every 7 s and is fired up
# the lane by itself.
stick = obj(0, "stick")
bm = obj(1, "bm")
camera = obj(2, "camera")
# The tilt: the third strong nudge within 7 s of the one before kills the
# flippers and the scoring elements until the tilted ball has drained (the
# launch button is not tiltable). A nudge counts only while a ball is on
# the playfield: the table knows its balls in play from the balls
# themselves (each ball that is not captured).
nudge = obj(3, "nudge")
nudge.tiltLimit = 3
menu = obj(4, "menu")
settings = obj(5, "settings")
score = obj(6, "score")
physics = obj(7, "physics")
felt = obj(8, "felt")
# One ball: every hidden ball is parked on the one trough node.
ball1 = obj(9, "ball1")
ball1.Geometry = "ball.rvm"
saver = obj(10, "saver")

# The ball house at the foot of the plunger lane (a sensor the launcher
# counts its balls in) and the outhole.
house = obj(12, "house")
house.Geometry = "house"
house.processEnabled = True
drain = obj(12, "drain")
drain.Geometry = "drain"
drain.processEnabled = True
# The plunger lane (the house lies in it) and its exit at the top.
lane = obj(12, "lane")
lane.Geometry = "lane"
lane.processEnabled = True
laneExit = obj(12, "lane exit")
laneExit.Geometry = "laneExit"
laneExit.processEnabled = True
stick.LegalSensor_1 = house
stick.LegalSensor_2 = lane

# A PlungerLauncher (not a Launcher): it hears of the ball's preparation
# and launch through its slots.
launcher = obj(11, "launcher")
launcher.ballHouse = house

# The movers sit on the trough node, whose x axis is the launch direction:
# one parks a ball there, the other fires it up the lane from where it is.
parker = obj(13, "parker")
parker.Geometry = "trough"
plunger = obj(13, "plunger")
plunger.Geometry = "trough"
plunger.justLaunch = True
plunger.Power = 2.2
ballNumber = obj(14, "ball number")
ballNumber.Const = 0

# The launch button. It is not tiltable: the flippers die with a tilt, the
# plunger does not. The controller objects need "pressureLimit" and
# processing on, or they say nothing.
pressureLimit = obj(18, "pressure limit")
pressureLimit.Number = 0.5
launchButton = obj(17, "launch button")
launchButton.pressureLimit = pressureLimit
launchButton.tiltable = False
launchButton.processEnabled = True

# The flippers on the flipper buttons (tiltable: a tilt kills them until
# the next ball).
leftFlipper = obj(19, "left flipper")
leftFlipper.geometry = "flipperLeft"
rightFlipper = obj(19, "right flipper")
rightFlipper.geometry = "flipperRight"
flipperButtons = obj(17, "flipper buttons")
flipperButtons.pressureLimit = pressureLimit
flipperButtons.processEnabled = True

# The game's start: Start disables the flippers after StartStartGameGame,
# so the game starts one frame later (a timer armed with no delay).
startDelay = obj(15, "start delay")
startDelay.Const = 0
startTimer = obj(16, "start timer")
onePlayer = obj(14, "one player")
onePlayer.Const = 1

# The pop bumpers. A bumper reports its hits only with a hit clip
# ("Animation" and "Clipname": the clip's length is its dead time) and
# with its processing on ("originalProcessEnabled", to which every reset
# returns, and "processEnabled"; both are off by default): without them it
# still kicks the ball but never says so, and nothing scores.
bumper1 = obj(21, "bumper 1")
bumper1.geometry = "bumper1"
bumper2 = obj(21, "bumper 2")
bumper2.geometry = "bumper2"
bumper3 = obj(21, "bumper 3")
bumper3.geometry = "bumper3"
bumper1.Animation = "hits"
bumper1.Clipname = "bumper"
bumper1.strength = 0.6
bumper1.randomness = 0.3
bumper1.originalProcessEnabled = True
bumper1.processEnabled = True
bumper2.Animation = "hits"
bumper2.Clipname = "bumper"
bumper2.strength = 0.6
bumper2.randomness = 0.3
bumper2.originalProcessEnabled = True
bumper2.processEnabled = True
bumper3.Animation = "hits"
bumper3.Clipname = "bumper"
bumper3.strength = 0.6
bumper3.randomness = 0.3
bumper3.originalProcessEnabled = True
bumper3.processEnabled = True

# The slingshots: each kicking face is two halves (nodes of the model). A
# slingshot needs its hit clip too (the table refuses one without it) and
# its processing on, like the bumpers.
leftSling = obj(20, "left slingshot")
leftSling.geometry1 = "slingLeft1"
leftSling.geometry2 = "slingLeft2"
rightSling = obj(20, "right slingshot")
rightSling.geometry1 = "slingRight1"
rightSling.geometry2 = "slingRight2"
leftSling.Animation = "hits"
leftSling.Clipname = "sling"
leftSling.velocity = 0.01
leftSling.originalProcessEnabled = True
leftSling.processEnabled = True
rightSling.Animation = "hits"
rightSling.Clipname = "sling"
rightSling.velocity = 0.01
rightSling.originalProcessEnabled = True
rightSling.processEnabled = True

# The targets: colliders, whose contacts reach the table's logic only
# through a collider interface, and an interface reports only while its
# owner runs and it is switched on. Their owner is the targets' game mode,
# which every player's ball activates ("playerSelected"); "AutoOn" switches
# the interfaces on when it starts.
targetsMode = obj(24, "targets mode")
target1 = obj(22, "target 1")
target1.geometry = "target1"
target2 = obj(22, "target 2")
target2.geometry = "target2"
target3 = obj(22, "target 3")
target3.geometry = "target3"
target1Hits = obj(23, "target 1 hits")
target1Hits.Resource = target1
target2Hits = obj(23, "target 2 hits")
target2Hits.Resource = target2
target3Hits = obj(23, "target 3 hits")
target3Hits.Resource = target3
target1.ContactRegistrationVelocity = 0.05
target2.ContactRegistrationVelocity = 0.05
target3.ContactRegistrationVelocity = 0.05
target1Hits.Owner = targetsMode
target1Hits.AutoOn = True
target2Hits.Owner = targetsMode
target2Hits.AutoOn = True
target3Hits.Owner = targetsMode
target3Hits.AutoOn = True

# What each hit scores, shown at the element.
bumperScore1 = obj(25, "bumper 1 score")
bumperScore1.geometry = "bumper1"
bumperScore2 = obj(25, "bumper 2 score")
bumperScore2.geometry = "bumper2"
bumperScore3 = obj(25, "bumper 3 score")
bumperScore3.geometry = "bumper3"
bumperScore1.Score = 100
bumperScore2.Score = 100
bumperScore3.Score = 100
leftSlingScore = obj(25, "left slingshot score")
leftSlingScore.geometry = "slingLeft1"
rightSlingScore = obj(25, "right slingshot score")
rightSlingScore.geometry = "slingRight1"
leftSlingScore.Score = 10
rightSlingScore.Score = 10
targetScore1 = obj(25, "target 1 score")
targetScore1.geometry = "target1"
targetScore2 = obj(25, "target 2 score")
targetScore2.geometry = "target2"
targetScore3 = obj(25, "target 3 score")
targetScore3.geometry = "target3"
targetScore1.Score = 500
targetScore2.Score = 500
targetScore3.Score = 500
# A launched ball that leaves the lane at its top.
laneExitScore = obj(25, "lane exit score")
laneExitScore.geometry = "laneExit"
laneExitScore.Score = 50

# A signal drives one slot: a signal that must reach several goes through
# a replicator.
playerSelected = obj(26, "player selected")

bm.connect("hideBall", parker, "move")
bm.connect("StartStartGameGame", startDelay, "get")
startDelay.connect("number", startTimer, "setAlarmDelta")
startTimer.connect("alarm", onePlayer, "get")
onePlayer.connect("number", bm, "startGame")
# Each player's ball: one launch asked for; the ball already waits in the
# lane when the launcher calls it.
bm.connect("playerSelected", playerSelected, "input")
playerSelected.connect("Signal1", launcher, "launchManual")
playerSelected.connect("Signal2", targetsMode, "activate")
launcher.connect("prepareBall", launcher, "ballPrepared")
launchButton.connect("launchJustPressed", ballNumber, "get")
ballNumber.connect("number", plunger, "launch")
# (A signal drives one slot; the launcher hears of the launch as the
# button comes back.)
launchButton.connect("launchJustReleased", launcher, "ballLaunched")
flipperButtons.connect("leftJustPressed", leftFlipper, "PowerOn")
flipperButtons.connect("leftJustReleased", leftFlipper, "PowerOff")
flipperButtons.connect("rightJustPressed", rightFlipper, "PowerOn")
flipperButtons.connect("rightJustReleased", rightFlipper, "PowerOff")
# A ball in the outhole is out; the ball ends at once and the game's end
# needs no show.
drain.connect("enteredList", bm, "ballout")
bm.connect("startBallOutGame", bm, "balloutFinished")
bm.connect("prepareGameOver", bm, "gameOverPrepared")
# An escaped ball (the watchdog hides it: it is parked in the trough) is
# fired up the lane again.
launcher.connect("autoLaunchNeed", ballNumber, "get")
bumper1.connect("hit", bumperScore1, "point")
bumper2.connect("hit", bumperScore2, "point")
bumper3.connect("hit", bumperScore3, "point")
leftSling.connect("hit", leftSlingScore, "point")
rightSling.connect("hit", rightSlingScore, "point")
target1Hits.connect("contact", targetScore1, "point")
target2Hits.connect("contact", targetScore2, "point")
target3Hits.connect("contact", targetScore3, "point")
laneExit.connect("leaved", laneExitScore, "point")
