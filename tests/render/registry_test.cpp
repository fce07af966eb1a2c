/*
 * Checks what RegisterRenderers installs: the model factories, worker jobs and surface-manager
 * hooks, a skin control saving its picture through a scripted file dialog, pictures shipped in the
 * program directory filling absent settings, and the preview job's status text. The fixture saves
 * each global hook before registering and restores them on destruction, so registration made here
 * does not carry into other tests.
 */
#include "render/registry.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>

#include "app/application.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/surface_manager.h"
#include "effects/catalogue.h"
#include "model/clip.h"
#include "render/clip_state.h"
#include "render/compositor.h"
#include "tests/support/fake_window.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

class Registered : public ::testing::Test {
 protected:
  Registered() {
    saved_ = Factories();
    saved_jobs_ = Jobs();
    saved_loader_ = SurfaceManager::PictureLoader();
    saved_skin_ = SurfaceManager::SkinPictureCommand();
    RegisterRenderers();
  }
  ~Registered() override {
    Factories() = saved_;
    Jobs() = saved_jobs_;
    SurfaceManager::PictureLoader() = saved_loader_;
    SurfaceManager::SkinPictureCommand() = saved_skin_;
  }
  test::TestEnv env;

 private:
  ModelFactories saved_;
  WorkerJobs saved_jobs_;
  SurfaceManager::Loader saved_loader_;
  SurfaceManager::SkinCommand saved_skin_;
};

TEST_F(Registered, EverythingIsInstalled) {
  EXPECT_NE(Factories().generator, nullptr);
  EXPECT_NE(Factories().video_effect, nullptr);
  EXPECT_NE(Factories().audio_effect, nullptr);
  EXPECT_NE(SurfaceManager::SkinPictureCommand(), nullptr);
  EXPECT_TRUE(static_cast<bool>(Jobs().preview));
}

TEST_F(Registered, SaveImageToDiskFromASkinControl) {
  test::FakeWindow window;
  Application app(&window, SurfaceManager::Create, 0x409);
  auto skin = Surface::Create(4, 3);
  // Picture 342 is the one the control attaches to below, 4×3 pixels.
  app.Surfaces()->SetPicture(342, std::move(skin));
  Control control;
  ASSERT_TRUE(control.Attach(nullptr, app.Surfaces(), &app, 342, 342));
  // The scripted answer names the file the save writes.
  env.dialogs.Push(ScriptedAnswer::File(env.Path("skin.bmp")));
  int flags = 0;
  ASSERT_TRUE(control.OnCommand(&window, 89, &flags));
  EXPECT_EQ(flags, 0x80);
  // A 54-byte BMP header plus three rows of 4 pixels × 3 bytes, 12 bytes each, which needs no row
  // padding.
  EXPECT_EQ(std::filesystem::file_size(env.Path("skin.bmp")), 54u + 12u * 3);
}

TEST_F(Registered, ShippedPicturesStandInForMissingSettings) {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(QColor(200, 100, 50));
  ASSERT_TRUE(image.save(QString::fromStdString(env.ProgramDir() + "corvexpat.png"), "PNG"));
  std::filesystem::rename(env.ProgramDir() + "corvexpat.png", env.ProgramDir() + "corvexpat.jpg");  // any format by its contents
  test::FakeWindow window;
  // The shipped picture is present right after construction, so the file must exist before the
  // application is built.
  Application app(&window, SurfaceManager::Create, 0x409);
  ASSERT_NE(app.Surfaces()->Picture(555), nullptr);
  EXPECT_EQ(app.Surfaces()->Picture(555)->Width(), 6);
  ASSERT_NE(app.Surfaces()->Picture(560), nullptr);  // and its darkened copy
  EXPECT_EQ(app.Surfaces()->Picture(556), nullptr);  // no logo file shipped here
}

TEST_F(Registered, ThePreviewJobEndsWithDoneInTheStatusLine) {
  // Settings are global, so the value is switched back off in the second half.
  Settings().SetValue(kSettingShowStatusMessages, 1);
  auto root = Clip::MakeDetachedRoot();
  auto c = test::PlainClip("Opening Shot", 0, 1000);
  c->DeclareClipVariables(false);
  c->SetPicture(Surface::Create(4, 4));
  root->AddSubClip(std::move(c));
  Jobs().preview(*root);
  EXPECT_EQ(StatusTextOf(*root), Text(kTextDone));
  Settings().SetValue(kSettingShowStatusMessages, 0);
  // Emptying the status first makes the second run's result its own rather than left from the
  // first.
  RenderStateOf(*root).SetStatus("");
  Jobs().preview(*root);
  EXPECT_EQ(StatusTextOf(*root), "");  // nothing is shown while status messages are off
}

}  // namespace
}  // namespace corvex

