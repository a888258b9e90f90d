/*
 * Builds the row of widgets at the top of the hub and keeps it in step with the model. create()
 * ties the view's life to its root widget, so the button callbacks and observers can hold a plain
 * `this`. The constructor makes the parts from left to right, subscribes to the model and, when
 * one is given, to the profile, and then calls update(). Taps go to the model alone; their visible
 * result comes back through its change notice, on which update() reads the state afresh.
 */
#include "app/home/home_header_view.h"

#include "app/screens/drawn_views.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

GtkWidget* HomeHeaderView::create(HomeModel& model, screens::ProfileState* profile) {
  auto view = std::unique_ptr<HomeHeaderView>(new HomeHeaderView(model, profile));
  // The root is read before the move, because `view` is empty once it has been handed to
  // keepWithWidget().
  GtkWidget* root = view->root_;
  keepWithWidget(root, std::move(view));
  return root;
}

HomeHeaderView::HomeHeaderView(HomeModel& model, screens::ProfileState* profile) : model_(model), profile_(profile) {
  root_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 10, {"tirn-header"});
  gtk_widget_set_name(root_, "tirn-top-header");

  GtkWidget* logoFrame = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(logoFrame), makeAppLogo(42));
  addClasses(logoFrame, {"tirn-logo"});
  // Clips the logo to the frame, including any rounded corners the frame's style gives it.
  gtk_widget_set_overflow(logoFrame, GTK_OVERFLOW_HIDDEN);
  gtk_widget_set_valign(logoFrame, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(root_), logoFrame);

  GtkWidget* titleBlock = makeBox(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(titleBlock, GTK_ALIGN_CENTER);
  // With no spacing between them, the plain part and the gradient letter read as one word.
  GtkWidget* wordMark = makeBox(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_append(GTK_BOX(wordMark),
                 makeLabel(tr("TAVI"), {"tirn-title2", "tirn-heavy", "tirn-white"}, {.wholeWords = true}));
  gtk_box_append(GTK_BOX(wordMark), makeGradientText(tr("X"), 22, PANGO_WEIGHT_ULTRABOLD, {0.65, 0.35, 1.00},
                                                     {0.85, 0.55, 1.00}));
  gtk_box_append(GTK_BOX(titleBlock), wordMark);
  gtk_box_append(GTK_BOX(titleBlock),
                 makeLabel(tr("Everything in one place"), {"tirn-caption2", "tirn-gray"}, {.wholeWords = true}));
  gtk_box_append(GTK_BOX(root_), titleBlock);
  gtk_box_append(GTK_BOX(root_), makeSpacer());

  // Shield badge.
  GtkWidget* badge = makeBox(GTK_ORIENTATION_HORIZONTAL, 5, {"tirn-shield-badge"});
  gtk_box_append(GTK_BOX(badge), makeSymbol("shield.lefthalf.filled", 12, {"tirn-green"}));
  // The "0" stands only until the update() at the end of the constructor.
  blockedLabel_ = makeLabel("0", {"tirn-caption2", "tirn-bold", "tirn-white"}, {.wholeWords = true});
  gtk_box_append(GTK_BOX(badge), blockedLabel_);
  GtkWidget* badgeButton =
      makeButton(badge, tr("Blocked popups"), {"tirn-plain"}, [this] { model_.shieldBadgeTapped(); });
  gtk_widget_set_name(badgeButton, "tirn-shield-badge");
  gtk_widget_set_valign(badgeButton, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(root_), badgeButton);

  // Notices bell.
  GtkWidget* bellStack = gtk_overlay_new();
  GtkWidget* bellCircle = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-bell-circle"});
  GtkWidget* bellIcon = makeSymbol("bell.fill", 15);
  // The icon must expand to fill the circle, or centring would have no spare width to work in. GTK
  // passes a child's expand flag up to its ancestors, which is why the button below sets its own
  // flag to FALSE explicitly.
  gtk_widget_set_hexpand(bellIcon, TRUE);
  gtk_widget_set_halign(bellIcon, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(bellCircle), bellIcon);
  gtk_overlay_set_child(GTK_OVERLAY(bellStack), bellCircle);
  bellDot_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-bell-dot"});
  gtk_widget_set_halign(bellDot_, GTK_ALIGN_END);
  gtk_widget_set_valign(bellDot_, GTK_ALIGN_START);
  // The dot is decoration: pointer events pass through it to what lies beneath.
  gtk_widget_set_can_target(bellDot_, FALSE);
  // An overlay child is not measured by default, so the dot does not change the size of the bell.
  gtk_overlay_add_overlay(GTK_OVERLAY(bellStack), bellDot_);
  GtkWidget* bellButton = makeButton(bellStack, tr("Notices"), {"tirn-plain"}, [this] { model_.bellTapped(); });
  gtk_widget_set_name(bellButton, "tirn-bell");
  gtk_widget_set_hexpand(bellButton, FALSE);  // a 32-point circle, not a share of the spare width
  gtk_widget_set_valign(bellButton, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(root_), bellButton);

  // Profile avatar with its status dot.
  GtkWidget* avatarStack = gtk_overlay_new();
  gtk_widget_set_name(avatar_.widget(), "tirn-avatar-image");
  gtk_overlay_set_child(GTK_OVERLAY(avatarStack), avatar_.widget());
  statusDot_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-status-dot"});
  gtk_widget_set_name(statusDot_, "tirn-avatar-status");
  gtk_widget_set_halign(statusDot_, GTK_ALIGN_END);
  gtk_widget_set_valign(statusDot_, GTK_ALIGN_END);
  gtk_widget_set_can_target(statusDot_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(avatarStack), statusDot_);
  GtkWidget* avatarButton =
      makeButton(avatarStack, tr("Account and profile"), {"tirn-plain"}, [this] { model_.avatarTapped(); });
  gtk_widget_set_name(avatarButton, "tirn-avatar");
  gtk_widget_set_valign(avatarButton, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(root_), avatarButton);

  // Subscribing comes after all the widgets are made, because update() writes to the label, both
  // dots and the avatar. The subscriptions are members and so last as long as the view.
  subscription_ = model_.observe([this] { update(); });
  if (profile_) profileSubscription_ = profile_->observe([this] { update(); });
  update();
}

void HomeHeaderView::update() {
  setLabelText(blockedLabel_, trFormat("%lld", {std::to_string(model_.blockedCount())}));
  gtk_widget_set_visible(bellDot_, model_.hasUnreadNotices());
  bool signedIn = model_.accounts().isGoogleSignedIn();
  setClass(statusDot_, "signed-in", signedIn);
  // Without a profile there is no picture to pass, and the name falls back to the one the model
  // stores.
  avatar_.update(profile_ ? profile_->profileAvatar() : nullptr,
                 profile_ ? profile_->profileName() : model_.profileName(), signedIn);
}

}  // namespace tirn::home
