#pragma once
// Skeletal models without art: each skeleton data file's look (a shape and a colour) drawn
// as a figure whose pose follows the animation playing, so a robot runs, punches, flinches
// and falls, and a short caption under it names the animation.

#include <string>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace engine::render {

class TextRenderer;

struct SkeletonPose {
    std::string look;  // "robot", "enemy", "pilot", "burst", "backdrop", "portrait", "bolt", ...
    Color color = Color::white();  // the look's colour times the skeleton's tint
    // The look's other fields, "key=value;..." (build, head, weapon, trim, rank, ...).
    std::string style;
    // Bounds in skeleton units (y up, origin at the model's feet).
    float boundsX = -50.0f;
    float boundsY = 0.0f;
    float boundsWidth = 100.0f;
    float boundsHeight = 100.0f;
    std::string animation;  // "" when nothing plays
    float time = 0.0f;      // seconds into the animation
    float duration = 0.0f;
    bool missing = false;  // the skeleton has no data: a placeholder check is drawn
};

// Draws the pose through `toCanvas`, the map from skeleton units (y up, mirroring and scale
// applied) to canvas pixels. With a text renderer the caption is drawn below the figure.
void paintSkeleton(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas,
                   TextRenderer* captions);

// The figure only, and the caption only (paintSkeleton is both).
void paintFigure(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas);
void paintCaption(Canvas& canvas, const SkeletonPose& pose, const Affine2& toCanvas,
                  TextRenderer& captions);

// The text a look writes over its figure (the title logo's name for the animation playing:
// its look field named like the animation, else "text"); empty for other looks.
std::string figureText(const SkeletonPose& pose);

// The box in skeleton units (y up) that the figure can reach in any pose.
RectF figureReach(const SkeletonPose& pose);

// The share (0..1) of the animation played, 0 without a duration.
float animationProgress(const SkeletonPose& pose);

}  // namespace engine::render
