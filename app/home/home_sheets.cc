/*
 * Turns the model's flags into one sheet at a time, and a closed sheet back into a lowered flag. A
 * model change runs followModel(), which requests or withdraws kinds at the arbiter; the arbiter's
 * `presented` value then drives present(), which builds the sheet and hands it to the host. When
 * the host reports a close, closedByUser() goes through the model, whose change withdraws the
 * request. The popup has no flag in the model: a held `popupView_` stands for it, so the view is
 * set before the request and released before the withdrawal.
 */
#include "app/home/home_sheets.h"

#include "app/home/home_theme.h"
#include "app/runtime/popup_web_view_sheet.h"
#include "app/screens/account_sheet_model.h"
#include "app/screens/ui_helpers.h"
#include "platform/web_view.h"

namespace tirn::home {

using screens::SheetKind;

HomeSheets::HomeSheets(GtkWindow* window, HomeSheetsServices services)
    : services_(services),
      server_(services.model.configuration(), services.model.updates(), services.model.opener()),
      guide_(window, services.model.dnsShield()) {
  // The sheets, the server screens and the alert are drawn by the theme.
  installHomeTheme();
  // Subscribed before the first followModel(), so that a flag already raised at construction gets
  // its sheet presented.
  presentedChanged_ = arbiter_.presented.observe([this](const std::optional<SheetKind>& kind) { present(kind); });
  modelChanged_ = services_.model.observe([this] { followModel(); });
  followModel();
}

HomeSheets::~HomeSheets() {
  // Both subscriptions end before the host is dismissed, so that no late change presents a sheet
  // during teardown.
  modelChanged_.cancel();
  presentedChanged_.cancel();
  host_.dismissQuietly();
}

void HomeSheets::attach(GtkOverlay* overlay) {
  gtk_overlay_add_overlay(overlay, server_.widget());
  gtk_overlay_add_overlay(overlay, host_.widget());
}

void HomeSheets::followModel() {
  const HomeModel& model = services_.model;
  auto follow = [this](SheetKind kind, bool wanted) {
    if (wanted) {
      arbiter_.request(kind);
    } else {
      arbiter_.withdraw(kind);
    }
  };
  follow(SheetKind::kAddPlatform, model.showAddSheet());
  follow(SheetKind::kAccount, model.showAccountSheet());
  follow(SheetKind::kPrivacyNotice, model.showPrivacyNotice());
  follow(SheetKind::kInstallToHome, model.installTargetPlatform().has_value());
  follow(SheetKind::kPopup, popupView_.get() != nullptr);
  // The install sheet belongs to one entry: another entry gets a sheet of
  // its own.
  const auto& target = model.installTargetPlatform();
  // `presented` holds a kind, not an entry, so going from entry a to entry b leaves it at
  // kInstallToHome. The id tells them apart; present() records b, and later changes with the same
  // target build nothing.
  if (arbiter_.presented.get() == SheetKind::kInstallToHome && target && target->id != installShownId_)
    present(SheetKind::kInstallToHome);
}

void HomeSheets::closedByUser(SheetKind kind) {
  HomeModel& model = services_.model;
  switch (kind) {
    case SheetKind::kAddPlatform:
      model.dismissAddSheet();
      break;
    case SheetKind::kAccount:
      model.dismissAccountSheet();
      break;
    case SheetKind::kPrivacyNotice:
      model.dismissPrivacyNotice();
      break;
    case SheetKind::kInstallToHome:
      model.dismissInstallSheet();
      break;
    case SheetKind::kPopup: {
      // The callback is taken out first and run last: by then the view is released and the request
      // withdrawn, and a nested close finds nothing left to run.
      auto closed = std::exchange(popupClosed_, nullptr);
      popupView_.reset();
      arbiter_.withdraw(SheetKind::kPopup);
      if (closed) closed();
      break;
    }
  }
}

void HomeSheets::openAccountPage(const platform::Url& fresh) {
  // A fresh web view for every account action: the pooled one goes first.
  services_.model.dismissAccountSheet();
  services_.model.pool().remove(screens::kAccountEntryId);
  services_.model.openPlatform(screens::accountEntry(), fresh);
}

void HomeSheets::present(std::optional<SheetKind> kind) {
  if (!kind) {
    host_.dismissQuietly();
    return;
  }
  SheetKind shown = *kind;
  // Bound to the kind being shown, so a close is reported for that sheet whatever the arbiter
  // presents by then.
  auto closed = [this, shown] { closedByUser(shown); };
  switch (shown) {
    case SheetKind::kAddPlatform: {
      auto sheet = std::make_shared<screens::AddPlatformSheet>(
          [this](const screens::PlatformDraft& draft) {
            services_.store.addCustomPlatform(draft.name, draft.url, draft.subtitle, draft.icon, draft.accent);
          },
          [this] { host_.close(); });
      // The host gets a shared pointer; the weak one kept here makes addSheet() return null once
      // the sheet is gone.
      add_ = sheet;
      host_.present(sheet->widget(), sheet->options(), closed, sheet);
      break;
    }
    case SheetKind::kAccount: {
      auto sheet = std::make_shared<screens::TavixGoogleAccountSheet>(
          services_.model.accounts(), services_.profile,
          screens::AccountActions{
              .onSignIn = [this] { openAccountPage(screens::accountEntry().url()); },
              .onSignUp = [this] { openAccountPage(runtime::TirnPlatform::googleSignUpURL()); },
              .onSwitch = [this] { openAccountPage(screens::accountChooserURL()); },
          });
      account_ = sheet;
      host_.present(sheet->widget(), sheet->options(), closed, sheet);
      break;
    }
    case SheetKind::kPrivacyNotice: {
      auto sheet = std::make_shared<screens::TavixPrivacyNoticeSheet>(
          services_.model.config().notices,
          screens::PrivacyNoticeActions{
              .onOpenLink =
                  [this](const std::string& link) {
                    services_.model.dismissPrivacyNotice();
                    services_.model.handleDynamicLink(link);
                  },
              .onAcknowledge = [this] { services_.model.acknowledgePrivacyNotice(); },
              .onClearCache =
                  [this] {
                    // The function is optional, and calling an empty std::function would throw.
                    if (services_.clearBrowsingCaches) services_.clearBrowsingCaches();
                  },
          });
      privacy_ = sheet;
      host_.present(sheet->widget(), sheet->options(), closed, sheet);
      break;
    }
    case SheetKind::kInstallToHome: {
      const auto& target = services_.model.installTargetPlatform();
      if (!target) return;
      installShownId_ = target->id;
      auto sheet = std::make_shared<screens::InstallToHomeSheet>(*target, services_.model.dnsShield(), services_.icons);
      install_ = sheet;
      host_.present(sheet->widget(), sheet->options(), closed, sheet);
      break;
    }
    case SheetKind::kPopup: {
      if (!popupView_) return;
      GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_add_css_class(frame, "sheet-pane");
      // A local that makes the widget for the frame; unlike the other sheets, no shared pointer
      // goes to the host.
      runtime::PopupWebViewSheet content{WEBKIT_WEB_VIEW(popupView_.get())};
      gtk_box_append(GTK_BOX(frame), content.makeWidget());
      host_.present(frame, {.title = tr("Sign In / Verify"), .headerClass = "popup-sheet-header"}, closed);
      break;
    }
  }
}

void HomeSheets::showPopup(GtkWidget* popupView, std::function<void()> closed) {
  popupView_ = platform::GObjectPtr<GtkWidget>::retain(popupView);
  popupClosed_ = std::move(closed);
  arbiter_.request(SheetKind::kPopup);
}

// Drops `popupClosed_` without running it, as that is for a close by the user. With the view
// released first, a model change during the withdrawal does not request the popup again.
void HomeSheets::closePopup() {
  if (!popupView_) return;
  popupView_.reset();
  popupClosed_ = nullptr;
  arbiter_.withdraw(SheetKind::kPopup);
}

}  // namespace tirn::home
