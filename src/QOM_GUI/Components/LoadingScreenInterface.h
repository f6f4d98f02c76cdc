#pragma once
// What the pause menu asks of the handler of its "LoadingScreen" screen
// when the player leaves the table: the loading screen takes the flow
// object of the main menu and changes the game flow to it once it has
// faded in. The game screens' loading screen implements it; the pause
// menu finds it on the handler of the screen of that name.
class GameFlowObject;

class cLoadingScreenInterface {
 public:
  virtual ~cLoadingScreenInterface() = default;
  // Owns the object from now on (it goes to the game flow, or is deleted
  // with the screen when the flow never changes).
  virtual void SetGFObject(GameFlowObject* object) = 0;
};
