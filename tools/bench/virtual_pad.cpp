#include "virtual_pad.h"

VirtualPad::VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "orvan virtual pad";  // every virtual pad of one make: one GUID
  desc.userdata = this;
  desc.Update = [](void* self) { ++static_cast<VirtualPad*>(self)->ReadCount; };
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  // Opened here too, since SDL reads a virtual pad only while someone has it open.
  Joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
}

void VirtualPad::Unplug() {
  if (Joystick == nullptr) return;
  // By instance, not by the index it was attached at: other pads may have come and gone.
  const SDL_JoystickID instance = SDL_JoystickInstanceID(Joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
  }
  SDL_JoystickClose(Joystick);
  Joystick = nullptr;
}

void VirtualPad::Set(SDL_GameControllerButton button, bool down) {
  SDL_JoystickSetVirtualButton(Joystick, button, down ? 1 : 0);
}

void VirtualPad::Stick(Sint16 x, Sint16 y) {
  SDL_JoystickSetVirtualAxis(Joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
  SDL_JoystickSetVirtualAxis(Joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
}
