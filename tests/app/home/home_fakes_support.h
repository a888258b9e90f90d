// Recording fakes of the services the home model talks to (with those it
// shares with the sheets, from service_fakes_support.h), and a fixture that
// builds the model over them with a store in a private defaults file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/home/home_model.h"
#include "app/runtime/remote_icon_cache.h"
#include "app/screens/remote_image.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "tests/app/screens/fake_scheduler_support.h"
#include "tests/app/screens/service_fakes_support.h"

namespace tirn::testing {

class FakePool final : public home::PlatformPool {
 public:
  // Pooled ids and the address each shows.
  std::map<std::string, std::optional<std::string>> pages;
  std::vector<std::string> calls;  // "pip:<on>:<id>", "suspend:<id|->", "resume", "remove:<id>", "lookup:<id>"

  std::optional<PooledPage> pooledPage(const std::string& id) override {
    calls.push_back("lookup:" + id);
    auto it = pages.find(id);
    if (it == pages.end()) return std::nullopt;
    return PooledPage{it->second};
  }
  void remove(const std::string& id) override {
    calls.push_back("remove:" + id);
    pages.erase(id);
  }
  void setPipAppearance(bool on, const std::string& id) override {
    calls.push_back(std::string("pip:") + (on ? "on:" : "off:") + id);
  }
  void suspendInactiveTabs(const std::optional<std::string>& except) override {
    calls.push_back("suspend:" + except.value_or("-"));
  }
  void resumeBackgroundMediaIfPlaying(bool allowBgTransition) override {
    calls.push_back(allowBgTransition ? "resume:bg" : "resume");
  }
  std::vector<std::string> callsWithout(const std::string& prefix) const {
    std::vector<std::string> kept;
    for (const auto& call : calls) {
      if (call.rfind(prefix, 0) != 0) kept.push_back(call);
    }
    return kept;
  }
};

class FakeClipboard final : public home::Clipboard {
 public:
  std::optional<std::string> text;
  void setText(const std::string& value) override { text = value; }
};

class FakeSettings final : public home::HomeSettings {
 public:
  bool seen = false;
  std::string name;
  bool privacyNoticeSeen() const override { return seen; }
  void setPrivacyNoticeSeen(bool value) override { seen = value; }
  std::string profileName() const override { return name; }
  void setProfileName(const std::string& value) override { name = value; }
};

// A fresh defaults file per test, removed afterwards.
// Remote pictures as the application loads them (catalog icons, poster
// images), over an HTTP session of the test's own.
struct RemotePictures {
  platform::HttpSession http;
  runtime::RemoteIconCache icons{http};
  screens::HttpRemoteImageLoader images{http};
};

class TempDefaults {
 public:
  TempDefaults();
  ~TempDefaults();
  platform::UserDefaults& defaults() { return *defaults_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<platform::UserDefaults> defaults_;
};

class HomeModelTest : public ::testing::Test {
 protected:
  HomeModelTest();

  home::HomeModel& model() { return *model_; }
  // The stored entry with `id`.
  runtime::TirnPlatform entry(const std::string& id) const;
  // A user site, appended to the store.
  runtime::TirnPlatform addUserSite(const std::string& name, const std::string& url);

  TempDefaults temp_;
  runtime::PlatformStore store_{temp_.defaults()};
  runtime::AppDeepLinkRouter router_;
  FakeConfiguration configuration_;
  FakeUpdates updates_;
  FakeDnsShield dns_;
  FakeAccounts accounts_;
  FakePool pool_;
  FakeOpener opener_;
  FakeClipboard clipboard_;
  FakeScheduler scheduler_;
  FakeSettings settings_;
  std::unique_ptr<home::HomeModel> model_;
};

}  // namespace tirn::testing
