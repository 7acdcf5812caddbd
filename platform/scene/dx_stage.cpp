/*
 * Builds the stage's object tree: a root under the scene, and two nested gimbal dummies, each
 * turned kGimbalStartAngle about the third axis. The camera sits at (0, -kCameraDistance, 0)
 * inside the inner gimbal. Beside them is the layer whose content holds the client-aligned,
 * fit-wrapped image. The camera is handed to the scene last.
 */
#include "platform/scene/dx_stage.h"

TdxStage BuildStage(TdxScene* scene) {
  using namespace dxStage;
  TdxStage s;
  s.Root1 = new TdxVisualObject(scene);
  s.Root1->setObjectName(QStringLiteral("Root1"));

  s.Dummy1 = new TdxDummy(s.Root1);
  s.Dummy1->setObjectName(QStringLiteral("Dummy1"));
  s.Dummy1->RotationAngle().SetPoint(0, 0, kGimbalStartAngle);
  s.Dummy2 = new TdxDummy(s.Dummy1);
  s.Dummy2->setObjectName(QStringLiteral("Dummy2"));
  s.Dummy2->RotationAngle().SetPoint(0, 0, kGimbalStartAngle);
  s.Camera1 = new TdxCamera(s.Dummy2);
  s.Camera1->setObjectName(QStringLiteral("Camera1"));
  s.Camera1->Position().SetPoint(0, -kCameraDistance, 0);
  s.Camera1->SetFieldOfView(kFieldOfView);

  s.FrameLayer = new TdxObjectLayer(s.Root1);
  s.FrameLayer->setObjectName(QStringLiteral("FrameLayer"));
  s.FrameLayer->SetSize(kLayerWidth, kLayerHeight, kLayerDepth);
  s.FrameLayer->Position().SetPoint(0, 0, kLayerZ);
  s.FrameLayer->SetHitTest(false);
  s.FrameLayer->SetTwoSide(true);
  s.FrameLayer->SetModulationColor(0xFFFFFFFF);

  // Root3 is the layer's own content object; it is only named here, not created.
  s.Root3 = s.FrameLayer->Content();
  s.Root3->setObjectName(QStringLiteral("Root3"));
  s.imgView = new TvxImage(s.Root3);
  s.imgView->setObjectName(QStringLiteral("imgView"));
  s.imgView->SetAlign(vaClient);
  s.imgView->SetWrapMode(vgImageFit);

  scene->SetCamera(s.Camera1);
  return s;
}
