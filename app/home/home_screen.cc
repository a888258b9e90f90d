/*
 * Assembles the home screen: adapters first, then the model over them, then a window whose
 * workspaces and sheets act on that model. Adapters and model last as long as the screen, while
 * the window and its parts can be closed and made again by present(). Minimize requests from pages
 * flow into the model, and model changes flow back out to the window title.
 */
#include "app/home/home_screen.h"

#include "app/home/home_window.h"
#include "app/runtime/tavix_script_handler.h"

namespace tirn::home {

class HomeScreen::Adapters {
 public:
  // Members are built in declaration order, so settings must stay above profile, which is
  // constructed from it. The four service references at the end bind either to what was handed in
  // or to the resting objects kept here, so the model needs no null checks.
  explicit Adapters(const HomeScreenServices& s)
      : pool(s.pool),
        media(s.pool),
        settings(s.userDefaults),
        profile(settings),
        configuration(s.configuration ? *s.configuration : defaultConfiguration),
        updates(s.updates ? *s.updates : idleUpdates),
        dnsShield(s.dnsShield ? *s.dnsShield : noShield),
        accounts(s.accounts ? *s.accounts : signedOut) {}

  WebViewPoolAdapter pool;
  WebViewMediaPool media;
  UserDefaultsHomeSettings settings;
  screens::ProfileState profile;
  DesktopUrlOpener opener;
  DisplayClipboard clipboard;
  // Resting services, for those not handed in.
  DefaultConfiguration defaultConfiguration;
  IdleUpdates idleUpdates;
  UnavailableDnsShield noShield;
  SignedOutAccounts signedOut;
  // What the model uses, and through it the sheets.
  ConfigurationService& configuration;
  UpdateService& updates;
  DnsShieldService& dnsShield;
  AccountService& accounts;
};

HomeScreen::HomeScreen(GtkApplication* application, HomeScreenServices services)
    : application_(application), services_(services), adapters_(std::make_unique<Adapters>(services_)) {
  Adapters& a = *adapters_;
  // The model keeps references into the adapters. It is declared after them in the class, so it is
  // destroyed before them.
  model_ = std::make_unique<HomeModel>(HomeServices{
      .store = services_.store,
      .router = services_.router,
      .configuration = a.configuration,
      .updates = a.updates,
      .dnsShield = a.dnsShield,
      .accounts = a.accounts,
      .pool = a.pool,
      .opener = a.opener,
      .clipboard = a.clipboard,
      .scheduler = services_.scheduler,
      .settings = a.settings,
  });
  if (services_.notifications) {
    minimizeRequests_ = services_.notifications->observe(
        runtime::kTavixMinimizeMediaNotification, [this](const std::string& platformId) {
          // An empty platform id in the notification means that no page was named, which the model
          // takes as nullopt.
          model_->handleMinimize(platformId.empty() ? std::nullopt : std::optional<std::string>(platformId));
        });
  }
  // The window's title names the open platform.
  titleFollows_ = model_->observe([this] {
    // The subscription outlives any one window, so changes can arrive while none is open.
    if (!window_) return;
    const auto& selected = model_->selectedPlatform();
    std::string title = selected ? "Tirn \u2014 " + selected->name : "Tirn";
    if (title != gtk_window_get_title(window_)) gtk_window_set_title(window_, title.c_str());
  });
  makeWindow();
}

HomeScreen::~HomeScreen() {
  // The weak pointer is removed before the window goes, so GTK does not write to window_
  // afterwards. Destroying the window still fires the handler set in makeWindow, which then finds
  // both parts already reset and does nothing more. The model is a member, so it is still alive
  // throughout.
  dropWindowParts();
  if (window_) {
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_destroy(window_);
  }
}

void HomeScreen::dropWindowParts() {
  // The workspaces first: a popup they show is in the sheets.
  workspaces_.reset();
  sheets_.reset();
}

void HomeScreen::makeWindow() {
  dropWindowParts();
  window_ = createHomeWindow(application_, *model_,
                             {.scheduler = services_.scheduler,
                              .images = services_.images,
                              .icons = services_.icons,
                              .profile = &adapters_->profile},
                             &frame_);
  // GTK sets window_ to null when the window is disposed of, which is how present() knows that it
  // has to build a new one.
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  // The workspaces and the sheets live as long as the window they are in.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<HomeScreen*>(data)->dropWindowParts();
                   }),
                   this);
  Adapters& a = *adapters_;
  runtime::WebViewPool& pool = services_.pool;
  // Back to front: the workspaces in their layer, the media layer, then the
  // server screens and the sheets.
  workspaces_ = std::make_unique<HomeWorkspaces>(HomeWorkspacesServices{*model_, services_.blockingViews, a.media});
  frame_->setLayerContent(FrameLayer::kWorkspace, workspaces_->mainContent());
  workspaces_->attachMediaLayer(frame_->overlay());
  // The cache clearing callback outlives this function. Capturing pool by reference is sound
  // because pool is itself a reference to the caller's object, not a local one.
  sheets_ = std::make_unique<HomeSheets>(
      window_, HomeSheetsServices{*model_, services_.store, [&pool] { pool.clearBrowsingCachesKeepingLogins(); },
                                  a.profile, services_.icons});
  frame_->attachTopLayers([this](GtkOverlay* overlay) { sheets_->attach(overlay); });
  // This needs the sheets to exist, so it comes last. The workspaces now hold a plain pointer to
  // them, which is why dropWindowParts resets the workspaces first.
  workspaces_->setPopupSheet(sheets_.get());
}

void HomeScreen::present() {
  if (!window_) makeWindow();
  gtk_window_present(window_);
}

}  // namespace tirn::home
