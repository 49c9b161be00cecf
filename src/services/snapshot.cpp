/*
 * Bundles the graphics, keyboard and random seed, so a run is saved and restored whole.
 */
#include "services/snapshot.h"

#include "services/random.h"

ServicesSnapshot SaveServices() {
  // The values follow the field order of ServicesSnapshot.
  return {SaveGraphics(), SaveKeyboard(), SaveRandom()};
}

void RestoreServices(const ServicesSnapshot& snapshot) {
  RestoreGraphics(snapshot.Graphics);
  RestoreKeyboard(snapshot.Keyboard);
  SeedRandom(snapshot.RandomSeed);
}
