// The pointer's ray onto the floating layer, and what a drop is accepted as.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "vx_test_scene.h"

namespace {

// One window size plus camera, rig and layer arrangement, applied to a fresh scene by Apply.
struct TPose {
  const char* Name;
  int Width, Height;
  float OrbitZ, OrbitX;  // the rig's two gimbals, added to their start
  float CameraY;         // camera distance along its axis
  TdxVector Rotation, Scale, Position;  // the layer's
};

const TPose kPoses[] = {
    {"design size", 1366, 686, 0, 0, -14, {0, 0, 0}, {1, 1, 1}, {0, 0, 0.5f}},
    {"small window, orbited", 800, 500, 40, -25, -14, {0, 0, 0}, {1, 1, 1}, {0, 0, 0.5f}},
    {"wide, layer turned and scaled", 1920, 1000, 0, 0, -14, {30, 0, 20}, {1.5f, 1, 0.7f}, {0, 0, 0.5f}},
    {"seen from behind, moved", 1024, 600, 180, 0, -14, {0, 15, 0}, {1, 1, 1}, {0.3f, -0.2f, 0.4f}},
    {"camera close, tall window", 700, 900, -30, 10, -8, {10, 300, 5}, {0.8f, 1, 1.2f}, {-0.5f, 0, -0.3f}},
};

// The orbit angles are added to the rig's current rotation, while the camera distance and the
// layer's transforms are set outright; each pose therefore needs a new scene, or the orbits would
// pile up.
void Apply(TvxTestScene& t, const TPose& p) {
  t.Scene->resize(p.Width, p.Height);
  TdxPosition& z = t.Stage.Dummy1->RotationAngle();
  z.SetZ(z.Z() + p.OrbitZ);
  TdxPosition& x = t.Stage.Dummy2->RotationAngle();
  x.SetX(x.X() + p.OrbitX);
  t.Stage.Camera1->Position().SetY(p.CameraY);
  TdxObjectLayer* l = t.Stage.FrameLayer;
  l->RotationAngle().SetX(p.Rotation.X), l->RotationAngle().SetY(p.Rotation.Y), l->RotationAngle().SetZ(p.Rotation.Z);
  l->Scale().SetX(p.Scale.X), l->Scale().SetY(p.Scale.Y), l->Scale().SetZ(p.Scale.Z);
  l->Position().SetX(p.Position.X), l->Position().SetY(p.Position.Y), l->Position().SetZ(p.Position.Z);
}

}  // namespace

// A content point projected into the scene and cast back lands where it began.
TEST(ScenePointer, RayFindsTheContentPixelUnderThePointerAtEveryPose) {
  // Each pose gets its own scene. The content centre (265.5, 145.5) and three points near the
  // edges of the 531x291 content are projected to window pixels with LayerPoint, then cast back
  // and must match within 0.05.
  for (const TPose& pose : kPoses) {
    TvxTestScene t(pose.Width, pose.Height);
    Apply(t, pose);
    ASSERT_EQ(t.Scene->size(), QSize(pose.Width, pose.Height));
    for (const QPointF c : {QPointF(265.5, 145.5), QPointF(20, 15), QPointF(510, 30), QPointF(400, 280)}) {
      const QPointF pixel = t.LayerPoint(c.x(), c.y());
      QPointF back;
      ASSERT_TRUE(t.Scene->LayerContentPoint(*t.Stage.FrameLayer, pixel, back)) << pose.Name;
      EXPECT_NEAR(back.x(), c.x(), 0.05) << pose.Name;
      EXPECT_NEAR(back.y(), c.y(), 0.05) << pose.Name;
    }
  }
}

// Window point (5, 5) misses the layer. Content x -10 projects off the layer while x 10 hits it.
// With X scale 0 the layer has no area, so even the window centre (683, 343) finds nothing.
TEST(ScenePointer, RayOffTheLayerOrOntoAFlatLayerFindsNothing) {
  TvxTestScene t;
  QPointF c;
  EXPECT_FALSE(t.Scene->LayerContentPoint(*t.Stage.FrameLayer, QPointF(5, 5), c));
  EXPECT_FALSE(t.Scene->LayerContentPoint(*t.Stage.FrameLayer, t.LayerPoint(-10, 100), c));
  EXPECT_TRUE(t.Scene->LayerContentPoint(*t.Stage.FrameLayer, t.LayerPoint(10, 100), c));
  t.Stage.FrameLayer->Scale().SetX(0);  // flattened to a line
  EXPECT_FALSE(t.Scene->LayerContentPoint(*t.Stage.FrameLayer, QPointF(683, 343), c));
}

// Dropped files are never taken as a move: the source could delete them.
TEST(ScenePointer, DropsAreTakenAsCopyOrLinkNeverMove) {
  TvxTestScene t;
  int drops = 0;
  t.Stage.Root1->OnDragOver = [](QObject*, const TvxDragObject&, const QPointF&, bool& accept) { accept = true; };
  t.Stage.Root1->OnDragDrop = [&](QObject*, const TvxDragObject&, const QPointF&) { ++drops; };
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
  struct TCase {
    Qt::DropActions Offered;
    bool Accepted;
    Qt::DropAction Taken;
  };
  // Copy is taken when offered alongside move, link when copy is missing, and move alone is
  // refused, so its drop never reaches OnDragDrop.
  const TCase cases[] = {
      {Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction},
      {Qt::MoveAction | Qt::LinkAction, true, Qt::LinkAction},
      {Qt::MoveAction, false, Qt::IgnoreAction},
  };
  // Events go straight to the scene's event(), without a real drag session.
  QObject* scene = t.Scene.get();
  for (const TCase& c : cases) {
    QDragMoveEvent move(QPoint(600, 300), c.Offered, &mime, Qt::LeftButton, Qt::NoModifier);
    scene->event(&move);
    EXPECT_EQ(move.isAccepted(), c.Accepted) << int(c.Offered);
    if (c.Accepted) {
      EXPECT_EQ(move.dropAction(), c.Taken) << int(c.Offered);
    }
    const int before = drops;
    QDropEvent drop(QPointF(600, 300), c.Offered, &mime, Qt::LeftButton, Qt::NoModifier);
    scene->event(&drop);
    EXPECT_EQ(drop.isAccepted(), c.Accepted) << int(c.Offered);
    EXPECT_EQ(drops - before, c.Accepted ? 1 : 0) << int(c.Offered);
    if (c.Accepted) {
      EXPECT_EQ(drop.dropAction(), c.Taken) << int(c.Offered);
    }
  }
}
