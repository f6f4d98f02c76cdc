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
])
bd = Demo
stick = obj(0, "stick")
bm = obj(1, "bm")
camera = obj(2, "camera")
nudge = obj(3, "nudge")
menu = obj(4, "menu")
settings = obj(5, "settings")
score = obj(6, "score")
physics = obj(7, "physics")
felt = obj(8, "felt")
ball1 = obj(9, "ball1")
ball1.Geometry = "ball.rvm"
ball2 = obj(9, "ball2")
ball2.Geometry = "ball.rvm"
saver = obj(10, "saver")
house = obj(12, "house")
house.Geometry = "house"
launcher = obj(11, "launcher")
launcher.ballHouse = house
