// "Whole Body": the network aimed at each person. Every network run covers the whole picture
// and one crop (the followed person whose crop is oldest, or a window of the slow zoomed scan
// while people may be missing); each person's newest crop result is kept and composited with
// the whole picture's onto the matte's grid, faded in and out with the person. A small map of
// that composite and of the motion since the last run is read back asynchronously; the people
// found on it, a frame or more late, are followed by PersonTracks. Nothing waits on the GPU.
// Every pass leaves the GL state as it found it.
#pragma once

#include "ffgl/gl/FieldReadback.h"
#include "ffgl/gl/InternalProgram.h"
#include "ffgl/gl/OffscreenTarget.h"
#include "ffgl/gl/PingPongPair.h"
#include "ffgl/gl/ScreenQuad.h"
#include "matte/CropSchedule.h"
#include "matte/MattePipeline.h"
#include "matte/PersonNetwork.h"
#include "matte/PersonTracks.h"

#include <array>

namespace matte {

// The host's picture: `maxU` x `maxV` of the texture holds `width` x `height` texels.
struct PictureView {
    GLuint texture = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
    int width = 1;
    int height = 1;
};

class WholeBody {
public:
    // A slot per person followed, and the scan's.
    static constexpr int kSlots = kMaxPeople + 1;
    static constexpr int kScanSlot = kMaxPeople;

    WholeBody();

    // The matte's grid for a picture: its aspect, at most 384 x 216 (people an eighth of a
    // 1080-line picture high are 27 lines on it), never larger than the picture.
    static void GridFor(int width, int height, int& gridWidth, int& gridHeight);

    // Compiles the programs (GL context current); false after a compile error.
    bool Initialise();
    // Frees programs, targets and the read-back; nobody is followed afterwards.
    void Release();
    // Nobody is followed; the next map has no motion.
    void Restart();

    // Once per frame before any run: takes in a read-back that has arrived, follows people,
    // eases their crops and fades them for the `seconds` since the last frame.
    void Follow(float seconds, int maxPeople, int pictureWidth, int pictureHeight);
    // A network run: the whole picture and one crop, composited on the pipeline's grid (whose
    // guide must hold this frame's picture). Returns the grid's person probability (r), or 0
    // when the targets cannot be made.
    GLuint Run(const ffgl::ScreenQuad& quad, MattePipeline& pipeline, PersonNetwork& network,
               const PictureView& picture, int maxPeople);

    const std::vector<PersonTrack>& People() const { return tracks_.Tracks(); }

private:
    struct Slot {
        int trackId = 0;  // 0: free (the scan's slot: never used)
        bool filled = false;
        PictureRect rect;
    };

    bool EnsureTargets(int modelWidth, int modelHeight, int gridWidth, int gridHeight, int mapWidth, int mapHeight);
    int SlotFor(int trackId);
    void RunCrop(const ffgl::ScreenQuad& quad, MattePipeline& pipeline, PersonNetwork& network,
                 const PictureView& picture, const Box& crop, int slot);
    void Store(const ffgl::ScreenQuad& quad, GLuint probability, const ffgl::OffscreenTarget& target);
    void Composite(const ffgl::ScreenQuad& quad);
    void DrawMap(const ffgl::ScreenQuad& quad, GLuint guide);

    ffgl::InternalProgram storeProgram_{"matte/CropStorePass.glsl"};
    ffgl::InternalProgram compositeProgram_{"matte/CropCompositePass.glsl"};
    ffgl::InternalProgram mapProgram_{"matte/PeopleMapPass.glsl"};
    ffgl::OffscreenTarget whole_;
    std::array<ffgl::OffscreenTarget, kSlots> crops_;
    std::array<Slot, kSlots> slots_;
    ffgl::OffscreenTarget composite_;
    ffgl::PingPongPair maps_;
    ffgl::FieldReadback readback_;
    PersonTracks tracks_;
    CropSchedule schedule_;
    long runs_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
};

}  // namespace matte
