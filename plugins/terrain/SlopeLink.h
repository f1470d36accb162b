// SlopeLink.h - the module's slope manager: made, published and freed by
// the shell through these three functions only.
//
// The slope library is not yet part of every build of the module. Where it
// is (the build defines TUVLDTM_WITH_SLOPE), these make a real
// CSlopeManager and publish it with SetQVSlope; where it is not, no manager
// exists and the slope commands have none to reach.
#ifndef PLUGINS_TERRAIN_SLOPELINK_H
#define PLUGINS_TERRAIN_SLOPELINK_H

class CSlopeManager;

namespace dtmplugin {

// A new manager with the library's defaults; null when it cannot be made
// (or this build has no slope library).
CSlopeManager* createSlopeManager();
// Makes manager (null allowed) the one GetQVSlope returns.
void publishSlopeManager(CSlopeManager* manager);
// Destroys the manager; null is ignored.
void freeSlopeManager(CSlopeManager* manager);

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_SLOPELINK_H
