/*
 * Defines the shared generators and derives a seed from the uptime.
 */
#include "rv/Random.h"

#include "rv/Time.h"

namespace Rv {

constinit FastRandom fastRandom;
constinit Random random;
constinit GoodRandom goodRandom;

u32 uptimeSeed() {
  return seedMix(u32(BigTime::uptime().units()));
}

}  // namespace Rv
