/*
 * Checks a camera's conversions between world, viewport and screen space, the rays it casts and
 * the choice of the main camera. Expected points are worked out by hand for the 160x120 test
 * screen, and round trips from world to screen and back must return the starting point. In
 * converted points, z carries the distance along the camera's view direction.
 */
#include "render_fixture.h"

#include "engine/math.h"

namespace garrison::testing {
namespace {

using CameraSpaces = RenderTest;

// Compares by distance, since the conversions run in floating point and rarely hit a value
// exactly.
bool Close(Vector3 a, Vector3 b, float eps = 1e-3f) {
    return math::Distance(a, b) <= eps;
}

TEST_F(CameraSpaces, OrthographicPointsFollowSizeAspectAndPosition) {
    Handle<Camera> camera = PixelCamera();
    camera->orthographicSize = 6; // 12 units tall, 16 wide on a 160x120 screen
    camera->transform().SetPosition({2, 1, -10});
    // The camera's position is the centre of the view; the upper right corner is 8 right and 6 up of it.
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({2, 1, 0}), {0.5f, 0.5f, 10}));
    // The depth is 5 - (-10) = 15, and the right and top edges lie at 2 + 8 = 10 and 1 + 6 = 7.
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({10, 7, 5}), {1, 1, 15}));
    EXPECT_TRUE(Close(camera->WorldToScreenPoint({-6, -5, 0}), {0, 0, 10}));
    EXPECT_TRUE(Close(camera->ScreenToWorldPoint({160, 120, 10}), {10, 7, 0}));
    // Depth 0 is the plane of the camera itself, so the result has the camera's own z of -10.
    EXPECT_TRUE(Close(camera->ViewportToWorldPoint({0.5f, 0.5f, 0}), {2, 1, -10}));
    for (Vector3 p : {Vector3{3, -4, 2}, Vector3{-7, 0.5f, 30}})
        EXPECT_TRUE(Close(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p));
}

TEST_F(CameraSpaces, PerspectiveShrinksWithDistance) {
    Handle<Camera> camera = PixelCamera();
    camera->orthographic = false;
    camera->fieldOfView = 90; // half-height = distance
    camera->transform().SetPosition({0, 0, 0});
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({0, 10, 10}), {0.5f, 1, 10}));
    // At distance 20 the view reaches 20 units up, so a height of 10 lies halfway between centre
    // and top: 0.75.
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({0, 10, 20}), {0.5f, 0.75f, 20}));
    // 4:3 screen: half-width = 4/3 × distance.
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({-40, 0, 30}), {0, 0.5f, 30}));
    for (Vector3 p : {Vector3{3, -4, 2}, Vector3{-7, 0.5f, 30}})
        EXPECT_TRUE(Close(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p));
}

TEST_F(CameraSpaces, RotatedCameraLooksAlongItsForwardAxis) {
    Handle<Camera> camera = PixelCamera();
    camera->transform().SetPosition({0, 0, 0});
    camera->transform().SetEulerAngles({0, 90, 0}); // looking along +x, right is -z
    Vector3 v = camera->WorldToViewportPoint({5, 0, 0});
    EXPECT_TRUE(Close(v, {0.5f, 0.5f, 5})) << v.x << " " << v.y << " " << v.z;
    // Right is -z here, so a point at z = 10 falls in the left half.
    EXPECT_LT(camera->WorldToViewportPoint({5, 0, 10}).x, 0.5f);
}

TEST_F(CameraSpaces, ViewportRectMapsScreenPoints) {
    Handle<Camera> camera = PixelCamera();
    camera->rect = {0.5f, 0, 0.5f, 0.5f}; // the lower right quarter: x 80..160, y 0..60
    EXPECT_EQ(camera->pixelRect(), (Rect{80, 0, 80, 60}));
    // Counted from the camera's own rectangle: (120 - 80) / 80 and 30 / 60 both give 0.5, and the
    // depth of 4 passes through.
    EXPECT_TRUE(Close(camera->ScreenToViewportPoint({120, 30, 4}), {0.5f, 0.5f, 4}));
    EXPECT_TRUE(Close(camera->ViewportToScreenPoint({1, 1, 0}), {160, 60, 0}));
    EXPECT_FLOAT_EQ(camera->aspect(), 80.0f / 60.0f);
}

TEST_F(CameraSpaces, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
    Handle<Camera> ortho = PixelCamera();
    Ray r = ortho->ScreenPointToRay({100, 70, 0});
    EXPECT_TRUE(Close(r.direction, {0, 0, 1}));
    // Pixel (100, 70) is 20 right and 10 up from the screen centre, and the fixture's camera shows
    // one unit per pixel.
    EXPECT_TRUE(Close(r.origin, {20, 10, -10 + ortho->nearClipPlane}));

    Handle<Camera> persp = PixelCamera();
    persp->orthographic = false;
    persp->fieldOfView = 90;
    persp->transform().SetPosition({0, 0, 0});
    Ray p = persp->ScreenPointToRay({80, 120, 0}); // top centre: 45 degrees up
    EXPECT_TRUE(Close(p.direction, math::Normalized(Vector3{0, 1, 1})));
    // GetPoint measures from the ray's origin on the near plane, so the stretch from the camera to
    // that origin is taken off the full distance. This works because the camera stands at the
    // world origin.
    EXPECT_TRUE(
        Close(p.GetPoint(math::Distance(Vector3(0), Vector3{0, 7, 7}) - math::Magnitude(p.origin)), {0, 7, 7}, 1e-2f));
}

TEST_F(CameraSpaces, MainIsTheFirstEnabledCameraTaggedMain) {
    EXPECT_FALSE(Camera::main());
    Handle<Camera> other = PixelCamera(Color::Black(), "Untagged");
    EXPECT_FALSE(Camera::main());
    Handle<Camera> first = PixelCamera(Color::Black(), "MainCamera");
    Handle<Camera> second = PixelCamera(Color::Black(), "MainCamera");
    EXPECT_EQ(Camera::main().Raw(), first.Raw());
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main().Raw(), second.Raw());
    second->sceneObject().SetActive(false);
    EXPECT_FALSE(Camera::main());
    // Enabled again, the first camera takes precedence once more; being switched off did not cost
    // it its place.
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main().Raw(), first.Raw());
    // With the first destroyed and the second still on an inactive object, no main camera is left,
    // and the count covers just the untagged one.
    DestroyImmediate(&first->sceneObject());
    EXPECT_FALSE(Camera::main());
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    EXPECT_EQ(Camera::allCameras().front().Raw(), other.Raw());
}

} // namespace
} // namespace garrison::testing
