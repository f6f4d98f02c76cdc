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
    "Sample",
    "ReplicatorVOID",
    "JukeBox",
    "Font",
    "DMInterface",
    "Message",
    "ScoreDisplaySetup",
    "Event",
    "DotmatrixAnimation",
    "EventEmiter",
    "BallTrackingCamera",
    "SimpleFixedCameraInterface",
    "Light",
    "LampListX4",
    "Flash",
    "LightController",
    "GUIMenu",
    "GUIItemFolder",
    "BookingINT",
    "BookingInterface_INT",
    "DebugKeys",
    "TableDebugInterface",
    "PIP_Camera",
    "Setting",
    "Mechanics",
    "MechanicsController",
    "Button",
    "GlobalLampOnOffHandler",
    "IntNumber",
    "IntRangedNumber",
    "DiverterX4",
    "TableSettingsInterface",
    "AchievementAndTrophyBox",
    "GUIEntry",
    "ReplicatorFocus",
    "HighScoreInterface",
    "InitialsConsole",
    "StringBase",
    "DMING",
    "DMING_Text",
    "ReplicatorDMING_Interface",
    "ReplicatorSTRING",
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
# (The game's end waits for the high-score check at the end of this file.)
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

# --- The table's shows and sounds: the display, lamps, sounds and music,
# cameras, the operator menu and the particles. Every object of this block
# comes after the ones above.
#
# Sounds. A sample is named without extension: the audio manager looks the
# name up as a .wav file of the table (a name with an extension is taken as
# it stands, and "flipper.ogg" would be found nowhere).
flipperSound = obj(27, "flipper sound")
flipperSound.sample = "flipper"
drainSound = obj(27, "drain sound")
drainSound.sample = "drain"
bumperSound = obj(27, "bumper sound")
bumperSound.sample = "bumper"
slingSound = obj(27, "sling sound")
slingSound.sample = "sling"
gameMusicSample = obj(27, "game music sample")
gameMusicSample.sample = "game_music_LOOP"
# The game's music: the game's start switches the table's music to it, the
# game's end back to the table's own (the host fades between them).
gameMusic = obj(29, "game music")
gameMusic.sample = gameMusicSample
leftFlipper.connect("PowerOn__", flipperSound, "play")
rightFlipper.connect("PowerOn__", flipperSound, "play")
# A signal drives one slot: the outhole and the start timer now reach
# their old slots and the sounds through replicators.
drainFan = obj(26, "drain fan")
drain.connect("enteredList", drainFan, "input")
drainFan.connect("Signal1", bm, "ballout")
drainFan.connect("Signal2", drainSound, "play")
startFan = obj(28, "start fan")
startTimer.connect("alarm", startFan, "input")
startFan.connect("Signal1", onePlayer, "get")
startFan.connect("Signal2", gameMusic, "play")

# The bumpers' and slingshots' hits score and sound (a signal drives one
# slot: through a replicator each).
bumper1Fan = obj(28, "bumper 1 fan")
bumper1.connect("hit", bumper1Fan, "input")
bumper1Fan.connect("Signal1", bumperScore1, "point")
bumper1Fan.connect("Signal2", bumperSound, "play")
bumper2Fan = obj(28, "bumper 2 fan")
bumper2.connect("hit", bumper2Fan, "input")
bumper2Fan.connect("Signal1", bumperScore2, "point")
bumper2Fan.connect("Signal2", bumperSound, "play")
bumper3Fan = obj(28, "bumper 3 fan")
bumper3.connect("hit", bumper3Fan, "input")
bumper3Fan.connect("Signal1", bumperScore3, "point")
bumper3Fan.connect("Signal2", bumperSound, "play")
leftSlingFan = obj(28, "left slingshot fan")
leftSling.connect("hit", leftSlingFan, "input")
leftSlingFan.connect("Signal1", leftSlingScore, "point")
leftSlingFan.connect("Signal2", slingSound, "play")
rightSlingFan = obj(28, "right slingshot fan")
rightSling.connect("hit", rightSlingFan, "input")
rightSlingFan.connect("Signal1", rightSlingScore, "point")
rightSlingFan.connect("Signal2", slingSound, "play")

# The display. The table makes its display object ("DotMatrix") itself: a
# second one here would leave the fonts without a device. Its font (in the
# package's dotmatrix/ folder, packed from an ASCII-art glyph sheet), the ball
# manager's interface and the score texts' templates: the points in the
# middle, the player at the bottom left, the ball at the bottom right. The
# host shows the display on the playfield's "pf_dotmatrix_01" material,
# through its "textureSampler" parameter (a material without one shows
# nothing).
font = obj(30, "font")
font.font_file = "demo.dmf"
font.AllCaps = True
font.space1 = 0
font.space2 = 4
font.Border = "Transparent"
dmi = obj(31, "dmi")
# Kept when an event's interface shows over it (by default an interface is
# cleared when another one takes the display, and the score texts would be
# gone for the rest of the ball).
dmi.ClearIfNotVisible = False
pointsMsg = obj(32, "points msg")
pointsMsg.font = font
pointsMsg.msg = "DEMO_POINTS"
pointsMsg.horizontal = "Center"
pointsMsg.vertical = "Center"
pointsMsg.time = 0
playersMsg = obj(32, "players msg")
playersMsg.font = font
playersMsg.msg = "DEMO_PLAYER"
playersMsg.horizontal = "Left"
playersMsg.vertical = "Down"
playersMsg.time = 0
ballsLeftMsg = obj(32, "balls left msg")
ballsLeftMsg.font = font
ballsLeftMsg.msg = "DEMO_BALL"
ballsLeftMsg.horizontal = "Right"
ballsLeftMsg.vertical = "Down"
ballsLeftMsg.time = 0
scoreTexts = obj(33, "score texts")
scoreTexts.pointsMsg = pointsMsg
scoreTexts.playersMsg = playersMsg
scoreTexts.ballsLeftMsg = ballsLeftMsg
bm.DMI = dmi
bm.DefaultScoreDisplaySetup = scoreTexts
# The launch: 1000 points and an event on the display, the launch
# animation (packed from ASCII-art frames) with its message. Events show on
# an interface of their own, above the score texts'.
# (An interface without an owner takes its priority from priorityDelta,
# 25 when unset.)
eventDmi = obj(31, "event dmi")
eventDmi.priorityDelta = 50
launchAnim = obj(35, "launch anim")
launchAnim.filename = "launch.dmv"
launchAnim.fps = 10
launchMsg = obj(32, "launch msg")
launchMsg.font = font
launchMsg.msg = "DEMO_LAUNCH"
launchMsg.horizontal = "Center"
launchMsg.vertical = "Up"
launchMsg.time = 1
launchEvent = obj(34, "launch event")
launchEvent.animation = launchAnim
launchEvent.msg = launchMsg
launchEmitter = obj(36, "launch emitter")
launchEmitter.key = launchEvent
launchEmitter.DMI = eventDmi
launchScore = obj(25, "launch score")
launchScore.Score = 1000
launchFan = obj(28, "launch fan")
launchButton.connect("launchJustReleased", launchFan, "input")
launchFan.connect("Signal1", launcher, "ballLaunched")
launchFan.connect("Signal2", launchScore, "point")
launchFan.connect("Signal3", launchEmitter, "emit")

# Cameras. The manager's "Actual" must be 0: its default (7) names no
# camera of this table, and nothing would follow the ball. The manager's
# Process answers true (the table goes on) except during its special view,
# which stays off ("EnableFreeCam" false). In play the chosen ball-tracking
# camera follows the ball between its nodes; from the game's start and
# from each ball's end the fixed camera Camera_01 shows the playfield until
# the next launch, unless the player chooses a camera meanwhile (the
# request lets changes through: "disableChange" "False"). The view key
# (the manager's short press) steps through the three cameras: the
# following one (index 0), a lower one that follows from behind the
# flippers (1) and a still view from above (2); the manager's choice,
# kept in the table's storage, is where the steps start at each game.
camera.Actual = 0
camera.FixedCamera = "Camera_01"
camera.EnableFreeCam = False
ballCam = obj(37, "ball cam")
ballCam.index = 0
ballCam.cameraName = "DEMO_CAMERA_FOLLOW"
ballCam.centerDummy = "track_centre"
ballCam.bottomLimitDummy = "track_bottom"
ballCam.topLimitDummy = "track_top"
ballCam.bottomCamera = "track_camera_bottom"
ballCam.topCamera = "track_camera_top"
lowCam = obj(37, "low cam")
lowCam.index = 1
lowCam.cameraName = "DEMO_CAMERA_LOW"
lowCam.centerDummy = "track_centre"
lowCam.bottomLimitDummy = "track_bottom"
lowCam.topLimitDummy = "track_top"
lowCam.bottomCamera = "low_camera_bottom"
lowCam.topCamera = "low_camera_top"
topCam = obj(37, "top cam")
topCam.index = 2
topCam.cameraName = "DEMO_CAMERA_TOP"
topCam.centerDummy = "track_centre"
topCam.bottomLimitDummy = "track_bottom"
topCam.topLimitDummy = "track_top"
topCam.bottomCamera = "top_camera"
topCam.topCamera = "top_camera"
viewChoice = obj(56, "view choice")
viewChoice.Min = 0
viewChoice.Max = 2
viewChoice.Number = 0
viewPicker = obj(57, "view picker")
camera.connect("default", viewChoice, "set")
camera.connect("cameraJustPressed", viewChoice, "inc1")
viewChoice.connect("overflow", viewChoice, "setMin")
viewChoice.connect("changed", viewPicker, "select")
viewPicker.connect("Value_0", ballCam, "activate")
viewPicker.connect("Value_1", lowCam, "activate")
viewPicker.connect("Value_2", topCam, "activate")
ballOutView = obj(38, "ball out view")
ballOutView.Camera = "Camera_01"
ballOutView.disableChange = "False"
outFan = obj(28, "ball out fan")
bm.connect("startBallOutGame", outFan, "input")
# (The view first: finishing the ball-out serves the next ball at once.)
outFan.connect("Signal1", ballOutView, "activate")
outFan.connect("Signal2", bm, "balloutFinished")
launchFan.connect("Signal4", ballOutView, "restore")
startFan.connect("Signal3", ballOutView, "activate")

# Lamps: a light per insert (each insert's material has the "alpha" the
# lamp drives); the attract mode flashes the middle insert from the game's
# end until the next game starts. The game's end also switches the music
# back.
insert1 = obj(39, "insert 1")
insert1.geometry = "insert_1"
insert2 = obj(39, "insert 2")
insert2.geometry = "insert_2"
insert3 = obj(39, "insert 3")
insert3.geometry = "insert_3"
inserts = obj(40, "inserts")
inserts.Lamp_0 = insert1
inserts.Lamp_1 = insert2
inserts.Lamp_2 = insert3
attractFlash = obj(41, "attract flash")
attractFlash.idx = 1
attractFlash.onTime = 0.25
attractFlash.offTime = 0.25
attractFlash.count = -1
attractLamps = obj(42, "attract lamps")
attractLamps.lamplist = inserts
attractLamps.prg = attractFlash
attractLamps.priority = 10
gameOverFan = obj(28, "game over fan")
bm.connect("gameOver", gameOverFan, "input")
gameOverFan.connect("Signal1", gameMusic, "restore")
gameOverFan.connect("Signal2", attractLamps, "activate")
startFan.connect("Signal4", attractLamps, "off")

# The operator menu: a main page holding the audits' folder, whose one
# audit counts the games played (counted at each game's end), the
# adjustments' folder and the entry that resets the audits. The menu's
# root and the settings handler come after the whole tree: the root builds
# the tree at its initialization ("Childs"), and the handler collects the
# audits at its own. The key "0" (a debug key: the keyboard's 0 with
# --debug-keys) opens the menu.
mainPage = obj(43, "main page")
mainPage.tag = "1"
mainPage.EntryName = "DEMO_MENU"
auditPage = obj(44, "audit page")
auditPage.tag = "A"
auditPage.EntryName = "DEMO_AUDITS"
gamesPlayed = obj(45, "games played")
gamesPlayed.EntryName = "DEMO_GAMES_PLAYED"
# Also the table's one statistic (the pause menu's statistics screen).
gamesPlayed.statRank = 1
gamesCounter = obj(46, "games counter")
gamesCounter.Booking = gamesPlayed
# The adjustments' folder with the balls per game. The adjustment hands
# the ball manager the chosen label's index, so each label sits at the
# index of its own number: "3" at 3 (the factory value), "5" at 5.
setupPage = obj(44, "setup page")
setupPage.tag = "S"
setupPage.EntryName = "DEMO_SETUP"
ballsPerGame = obj(50, "balls per game")
ballsPerGame.EntryName = "DEMO_BALLS_PER_GAME"
ballsPerGame.value_3 = "DEMO_3"
ballsPerGame.value_5 = "DEMO_5"
ballsPerGame.NormalFactory = 3
ballsPerGame.Easy = 5
ballsPerGame.Hard = 3
# The main page's third entry resets the audits (their values since the
# last reset; the all-time values stay).
resetAudits = obj(60, "reset audits")
resetAudits.EntryName = "DEMO_RESET_AUDITS"
menu = obj(4, "menu")
menu.font = font
settings = obj(5, "settings")
menu.connect("Childs", mainPage, "parent")
# A signal has one connection: the main page reaches its three children
# through a replicator, in order (audits, adjustments, reset).
mainPageChildren = obj(61, "main page children")
mainPage.connect("Childs", mainPageChildren, "input")
mainPageChildren.connect("Signal1", auditPage, "parent")
mainPageChildren.connect("Signal2", setupPage, "parent")
mainPageChildren.connect("Signal3", resetAudits, "parent")
auditPage.connect("Childs", gamesPlayed, "parent")
setupPage.connect("Childs", ballsPerGame, "parent")
resetAudits.connect("activated", settings, "resetBookings")
ballsPerGame.connect("setted", bm, "setBallPerGame")
# Back on the main page leaves the menu: the table resets, and the game
# that starts has the adjusted balls.
menu.connect("needAnExit", menu, "end")
gameOverFan.connect("Signal3", gamesCounter, "inc")
menuKey = obj(47, "menu key")
menuKey.Key = "0"
# (Its processing switch is the key's enable switch.)
menuKey.processEnabled = True
tableDebug = obj(48, "table debug")
menuKey.connect("pressed", tableDebug, "om")

# Picture-in-picture: the debug key 9 (the keyboard's 9 with --debug-keys)
# shows a close view of the flippers; the game's end switches it off.
pipView = obj(49, "pip view")
pipView.Camera = "pip_camera"
pipKey = obj(47, "pip key")
pipKey.Key = "9"
pipKey.processEnabled = True
pipKey.connect("pressed", pipView, "Activate")
gameOverFan.connect("Signal4", pipView, "PIPOff")

# Particles. The walls' physics material (the wood slot: the tray's walls
# are material 11) throws the ball model's "wall_sparks" where the ball
# slips along a wall, matched by the emitter's name; its physics are those
# of every other surface of the tray (no bounce, no friction).
wallMaterial = obj(8, "wall material")
wallMaterial.collisionParticleFxName = "wall_sparks"
wallMaterial.collisionParticleThresholdVelocity = 0.05
wallMaterial.RestitutionCoefficient = 0
wallMaterial.StaticFriction = 0
wallMaterial.KineticFriction = 0
physics.Wood = wallMaterial

# The bumpers' shows: a hit flashes the bumper's insert twice (a light
# controller of its own over the insert, its Flash program above the
# attract mode's priority) and shows the bumper event on the display, a
# ring spreading from the middle (packed from ASCII-art frames) under its
# message.
bumperAnim = obj(35, "bumper anim")
bumperAnim.filename = "bumper.dmv"
bumperAnim.fps = 10
bumperMsg = obj(32, "bumper msg")
bumperMsg.font = font
bumperMsg.msg = "DEMO_BUMPER"
bumperMsg.horizontal = "Center"
bumperMsg.vertical = "Up"
bumperMsg.time = 0.5
bumperEvent = obj(34, "bumper event")
bumperEvent.animation = bumperAnim
bumperEvent.msg = bumperMsg
bumperEmitter = obj(36, "bumper emitter")
bumperEmitter.key = bumperEvent
bumperEmitter.DMI = eventDmi
bumper1Insert = obj(39, "bumper insert 1")
bumper1Insert.geometry = "insert_4"
bumper1Lamps = obj(40, "bumper 1 lamps")
bumper1Lamps.Lamp_0 = bumper1Insert
bumper1Flash = obj(41, "bumper 1 flash")
bumper1Flash.idx = 0
bumper1Flash.onTime = 0.1
bumper1Flash.offTime = 0.1
bumper1Flash.count = 2
bumper1Flashes = obj(42, "bumper 1 flashes")
bumper1Flashes.lamplist = bumper1Lamps
bumper1Flashes.prg = bumper1Flash
bumper1Flashes.priority = 20
bumper1Fan.connect("Signal3", bumper1Flashes, "activate")
bumper1Fan.connect("Signal4", bumperEmitter, "emit")
bumper2Insert = obj(39, "bumper insert 2")
bumper2Insert.geometry = "insert_5"
bumper2Lamps = obj(40, "bumper 2 lamps")
bumper2Lamps.Lamp_0 = bumper2Insert
bumper2Flash = obj(41, "bumper 2 flash")
bumper2Flash.idx = 0
bumper2Flash.onTime = 0.1
bumper2Flash.offTime = 0.1
bumper2Flash.count = 2
bumper2Flashes = obj(42, "bumper 2 flashes")
bumper2Flashes.lamplist = bumper2Lamps
bumper2Flashes.prg = bumper2Flash
bumper2Flashes.priority = 20
bumper2Fan.connect("Signal3", bumper2Flashes, "activate")
bumper2Fan.connect("Signal4", bumperEmitter, "emit")
bumper3Insert = obj(39, "bumper insert 3")
bumper3Insert.geometry = "insert_6"
bumper3Lamps = obj(40, "bumper 3 lamps")
bumper3Lamps.Lamp_0 = bumper3Insert
bumper3Flash = obj(41, "bumper 3 flash")
bumper3Flash.idx = 0
bumper3Flash.onTime = 0.1
bumper3Flash.offTime = 0.1
bumper3Flash.count = 2
bumper3Flashes = obj(42, "bumper 3 flashes")
bumper3Flashes.lamplist = bumper3Lamps
bumper3Flashes.prg = bumper3Flash
bumper3Flashes.priority = 20
bumper3Fan.connect("Signal3", bumper3Flashes, "activate")
bumper3Fan.connect("Signal4", bumperEmitter, "emit")

# The outhole's burst: a drained ball throws a fountain of embers out of
# the outhole (the table model's emitter "outhole_burst"). The emitter
# stands stopped; its one clip (the "outhole" animation's "burst") lets it
# emit for a moment, played from its start at each drain by a mechanism
# controller. A controller acts only while its owner runs: the outhole's
# game mode, started with every player's ball. (Stopped in the model, the
# emitter throws nothing until the first drain.) Each game mode has a
# priority of its own: a mode whose priority another one holds is refused
# and never runs (the targets' mode holds 0).
outholeMech = obj(51, "outhole mechanism")
outholeMech.Animation = "outhole"
outholeMech.clip0 = "burst"
outholeMode = obj(24, "outhole mode")
outholeMode.priority = 1
outholeBurst = obj(52, "outhole burst")
outholeBurst.Resource = outholeMech
outholeBurst.Owner = outholeMode
playerSelected.connect("Signal3", outholeMode, "activate")
drainFan.connect("Signal3", outholeBurst, "rewind_0")

# The targets' lamps. Each target is also a button (its collider and a
# mechanism that goes from up, state 0, to made, state 1, through the hit
# clips; the targets' game mode switches it on with each ball), and a
# button lights its insert through the table's one lamp switcher (the
# "GlobalLampOnOffHandler", which each button finds by its class): a
# target still to be hit has its insert dark, a made one lit. When the three
# are made they are all up again and dark. The switcher's programs are
# one-lamp flashes that end at once: "on" lit for good (count 0), "off"
# dark; a button still up asks for "blink", which here is the dark one too.
# (A program that runs for ever would start again from its beginning when a
# saved game is loaded: a resumed game would no longer go on exactly as the
# suspended one.) The targets still score through their collider
# interfaces above.
targetLampOn = obj(41, "target lamp on")
targetLampOn.idx = 0
targetLampOn.count = 0
targetLampOff = obj(41, "target lamp off")
targetLampOff.idx = 0
targetLampOff.count = 0
targetLampOff.isOnAtBegin = False
lampSwitch = obj(54, "lamp switch")
lampSwitch.OnFx = targetLampOn
lampSwitch.OffFx = targetLampOff
lampSwitch.BlinkFx = targetLampOff
target1Lamp = obj(39, "target 1 lamp")
target1Lamp.geometry = "insert_7"
target2Lamp = obj(39, "target 2 lamp")
target2Lamp.geometry = "insert_8"
target3Lamp = obj(39, "target 3 lamp")
target3Lamp.geometry = "insert_9"
# (Without fades: an insert is lit or dark in every frame.)
target1Lamp.onTime = 0
target1Lamp.offTime = 0
target2Lamp.onTime = 0
target2Lamp.offTime = 0
target3Lamp.onTime = 0
target3Lamp.offTime = 0
target1Mech = obj(51, "target 1 mechanism")
target1Mech.Animation = "hits"
target1Mech.clip0 = "target_up"
target1Mech.clip1 = "target_made"
target2Mech = obj(51, "target 2 mechanism")
target2Mech.Animation = "hits"
target2Mech.clip0 = "target_up"
target2Mech.clip1 = "target_made"
target3Mech = obj(51, "target 3 mechanism")
target3Mech.Animation = "hits"
target3Mech.clip0 = "target_up"
target3Mech.clip1 = "target_made"
target1Button = obj(53, "target 1 button")
target1Button.Owner = targetsMode
target1Button.Collider = target1
target1Button.Mechanics = target1Mech
target1Button.Lamps = target1Lamp
target1Button.AutoOn = True
target2Button = obj(53, "target 2 button")
target2Button.Owner = targetsMode
target2Button.Collider = target2
target2Button.Mechanics = target2Mech
target2Button.Lamps = target2Lamp
target2Button.AutoOn = True
target3Button = obj(53, "target 3 button")
target3Button.Owner = targetsMode
target3Button.Collider = target3
target3Button.Mechanics = target3Mech
target3Button.Lamps = target3Lamp
target3Button.AutoOn = True
# Counting the made targets: each press counts one and compares the count
# with 3; the third puts the three up again and the count back to 0.
targetsMade = obj(55, "targets made")
targetsMade.Number = 0
threeTargets = obj(14, "three targets")
threeTargets.Const = 3
noTargets = obj(14, "no targets")
noTargets.Const = 0
madeFan = obj(28, "target made fan")
target1Button.connect("pressed", madeFan, "input")
target2Button.connect("pressed", madeFan, "input")
target3Button.connect("pressed", madeFan, "input")
madeFan.connect("Signal1", targetsMade, "inc1")
madeFan.connect("Signal2", threeTargets, "get")
threeTargets.connect("number", targetsMade, "test")
allMadeFan = obj(28, "all targets made fan")
targetsMade.connect("equals", allMadeFan, "input")
allMadeFan.connect("Signal1", target1Button, "setOn")
allMadeFan.connect("Signal2", target2Button, "setOn")
allMadeFan.connect("Signal3", target3Button, "setOn")
allMadeFan.connect("Signal4", noTargets, "get")
noTargets.connect("number", targetsMade, "set")

# The game's end. No ball is served until the next game: the launch button
# goes dead (the ball the last ball-out parked stays in the lane) and comes
# back with the next game's start; the ball manager's game over has put the
# flippers out until then, and with no ball on the playfield nothing
# scores. The display shows "Game over" (in place of the score) until the
# next game starts (the attract mode's lamps flash meanwhile).
gameOverFan.connect("Signal5", launchButton, "disableProcess")
startFan.connect("Signal5", launchButton, "enableProcess")
gameOverMsg = obj(32, "game over msg")
gameOverMsg.font = font
gameOverMsg.msg = "DEMO_GAME_OVER"
gameOverMsg.horizontal = "Center"
gameOverMsg.vertical = "Center"
gameOverMsg.time = 0
gameOverEvent = obj(34, "game over event")
gameOverEvent.msg = gameOverMsg
gameOverEmitter = obj(36, "game over emitter")
gameOverEmitter.key = gameOverEvent
gameOverEmitter.DMI = eventDmi
gameOverFan.connect("Signal6", gameOverEmitter, "emit")
startFan.connect("Signal6", gameOverEmitter, "clearDMI")

# The display's colours: the orange one of its eight presets (5), set
# through the table settings at each game's start (in a hot-seat game the
# table gives each player's side its own colours, and those stay).
tableSettings = obj(58, "table settings")
displayColour = obj(14, "display colour")
displayColour.Const = 5
startFan.connect("Signal7", displayColour, "get")
displayColour.connect("number", tableSettings, "setDotmatrixColorPreset")
# The high-score check at the game's end: the ball manager's game over
# waits for it ("prepareGameOver", then "gameOverPrepared"). The score of
# the player of the last ball is compared with the player's local high
# scores (the profile keeps the ten best; a new profile starts with the
# table's list from its description). A score that makes the list has the
# player type initials on the display (the table is in operator-menu mode
# 2 meanwhile: the menu controls and the on-screen buttons), and the
# initials confirmed enter the score into the list; then the game ends and
# the result follows. A score below the list ends the game at once. The
# score board registers every new total with the table settings: the last
# one is the game's (in a hot-seat game that of the player of the last
# ball, whose launch scored last). The launch button goes dead first: the
# launch key confirms the initials, and the ball parked in the lane stays
# there.
score.connect("score", tableSettings, "registerHighscore")
highScores = obj(62, "high scores")
lastPlayer = obj(55, "last player")
lastPlayer.Number = 0
playerSelected.connect("Signal5", lastPlayer, "set")
prepareGameOverFan = obj(28, "prepare game over fan")
bm.connect("prepareGameOver", prepareGameOverFan, "input")
prepareGameOverFan.connect("Signal1", launchButton, "disableProcess")
prepareGameOverFan.connect("Signal2", lastPlayer, "get")
lastPlayer.connect("number", highScores, "evaluateHighScore")
highScores.connect("notHighScore", bm, "gameOverPrepared")
# The initials: three of the capitals, "#" (the last) deleting; the
# wheel of characters turns under a bar at the left of the display, the
# initials typed so far stand at the right, "Enter initials" above; with
# three the wheel gives way to a blinking "Save?", and confirming it ends
# the entry. (The characters are a StringBase: a String would lose its
# text at each table reset.) Its own interface on the display, above the
# events', shows it and hides the rest while the entry runs.
initialChars = obj(64, "initial chars")
initialChars.Value = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#"
initialsSelector = obj(35, "initials selector")
initialsSelector.filename = "selector.dmv"
initialsSelector.fps = 10
initialsConsole = obj(63, "initials console")
initialsConsole.Chars = initialChars
initialsConsole.selectableFont = font
initialsConsole.selector = initialsSelector
initialsConsole.initialLenght = 3
initialsConsole.initialDoneTxt = "DEMO_SAVE"
initialsDmi = obj(65, "initials dmi")
initialsDmi.priorityDelta = 100
initialsGuide = obj(66, "initials guide")
initialsGuide.font = font
initialsGuide.msg = "DEMO_ENTER_INITIALS"
initialsGuide.x = "C"
initialsGuide.y = "U"
initialsText = obj(66, "initials text")
initialsText.font = font
initialsText.x = "96"
initialsText.y = "18"
initialsRender = obj(67, "initials render")
initialsDmi.connect("render", initialsRender, "input")
initialsRender.connect("Signal1", initialsGuide, "render")
initialsRender.connect("Signal2", initialsConsole, "render")
initialsRender.connect("Signal3", initialsText, "render")
highScores.connect("inputInitial", initialsConsole, "getInitial")
initialsConsole.connect("activated", initialsDmi, "setOn")
initialsFan = obj(68, "initials fan")
initialsConsole.connect("initial", initialsFan, "input")
initialsFan.connect("Signal1", tableSettings, "registerInitial")
initialsFan.connect("Signal2", initialsText, "setText")
# A confirmed entry enters the score (the initials registered with its
# last text); then, confirmed or cancelled, the display is given back,
# nudging comes back on and the game ends.
initialsConsole.connect("done", tableSettings, "AddLocalHighScore")
entryEndFan = obj(28, "initials entry end fan")
initialsConsole.connect("deactivated", entryEndFan, "input")
entryEndFan.connect("Signal1", initialsDmi, "setOff")
entryEndFan.connect("Signal2", nudge, "enableNudge")
entryEndFan.connect("Signal3", bm, "gameOverPrepared")

# The achievements (the table description's systemachievement01-03), each
# earned through its box, which lets it count only in a single game on the
# factory settings and not tilted: 1, the three targets made; 2, ten bumper
# hits with one ball; 3, 5,000 points with one ball. The two counts start
# from 0 with each player's ball.
achievementLit = obj(59, "achievement all targets")
achievementLit.index = 1
achievementBumpers = obj(59, "achievement bumper storm")
achievementBumpers.index = 2
achievementPoints = obj(59, "achievement ball points")
achievementPoints.index = 3
allMadeFan.connect("Signal5", achievementLit, "earned")
bumperHits = obj(55, "bumper hits this ball")
bumperHits.Number = 0
tenHits = obj(14, "ten bumper hits")
tenHits.Const = 10
bumper1Fan.connect("Signal5", bumperHits, "inc1")
bumper2Fan.connect("Signal5", bumperHits, "inc1")
bumper3Fan.connect("Signal5", bumperHits, "inc1")
bumperHits.connect("changed", tenHits, "get")
tenHits.connect("number", bumperHits, "test")
bumperHits.connect("equals", achievementBumpers, "earned")
ballPoints = obj(55, "points this ball")
ballPoints.Number = 0
pointsLimit = obj(14, "ball points limit")
pointsLimit.Const = 4999
score.connect("scoreAdded", ballPoints, "add")
ballPoints.connect("changed", pointsLimit, "get")
pointsLimit.connect("number", ballPoints, "test")
ballPoints.connect("Number_above_N", achievementPoints, "earned")
ballStartFan = obj(28, "ball start fan")
noBumperHits = obj(14, "no bumper hits")
noBumperHits.Const = 0
noBallPoints = obj(14, "no ball points")
noBallPoints.Const = 0
playerSelected.connect("Signal4", ballStartFan, "input")
ballStartFan.connect("Signal1", noBumperHits, "get")
ballStartFan.connect("Signal2", noBallPoints, "get")
noBumperHits.connect("number", bumperHits, "set")
noBallPoints.connect("number", ballPoints, "set")
