/*
 * Lays out the hub as a header, one scroller holding three pages, and a bottom bar, and redraws
 * what depends on the model. Each model change runs update(), which first picks the page for the
 * selected tab, then rebuilds the lists whose contents changed, then passes the posters to the
 * carousel if there is one. The page builders also fill the member pointers that update() writes
 * through, so they must run before the first update(). The shown* members remember what is on
 * screen, so that changes which do not concern it leave the widgets alone.
 */
#include "app/home/home_hub_view.h"

#include "app/home/home_bottom_bar_view.h"
#include "app/home/home_cards_view.h"
#include "app/home/home_catalog_views.h"
#include "app/home/home_header_view.h"
#include "app/home/home_search_view.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

namespace {

// A section title with a text button at the trailing end.
GtkWidget* titleRow(const char* title, Classes titleClasses, const char* button, const char* name,
                    std::function<void()> onClick) {
  GtkWidget* row = makeBox(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* label = makeLabel(title, titleClasses, {.wholeWords = true});
  gtk_widget_add_css_class(label, "tirn-white");
  // Tells assistive technology that the title is a second-level heading; the -1 ends the variable
  // argument list.
  gtk_accessible_update_property(GTK_ACCESSIBLE(label), GTK_ACCESSIBLE_PROPERTY_LEVEL, 2, -1);
  gtk_box_append(GTK_BOX(row), label);
  gtk_box_append(GTK_BOX(row), makeSpacer());
  GtkWidget* action =
      makeButton(makeLabel(button, {"tirn-caption", "tirn-bold", "tirn-text-button"}, {.wholeWords = true}), button,
                 {"tirn-plain"}, std::move(onClick));
  gtk_widget_set_name(action, name);
  gtk_box_append(GTK_BOX(row), action);
  return row;
}

}  // namespace

HomeHubView* HomeHubView::create(HomeModel& model, Scheduler& scheduler, RemoteImageLoader& images,
                                 runtime::RemoteIconCache& icons, screens::ProfileState* profile) {
  auto view = std::unique_ptr<HomeHubView>(new HomeHubView(model, scheduler, images, icons, profile));
  // The plain pointer is taken first, since `view` is given away in the next call. It stays valid
  // for the caller only while the widget lives.
  HomeHubView* raw = view.get();
  keepWithWidget(raw->root_, std::move(view));
  return raw;
}

HomeHubView::HomeHubView(HomeModel& model, Scheduler& scheduler, RemoteImageLoader& images,
                         runtime::RemoteIconCache& icons, screens::ProfileState* profile)
    : model_(model), scheduler_(scheduler), images_(images), icons_(icons) {
  root_ = makeBox(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(root_, "tirn-home-hub");
  gtk_box_append(GTK_BOX(root_), HomeHeaderView::create(model_, profile));

  scroller_ = gtk_scrolled_window_new();
  addClasses(scroller_, {"tirn-scroll"});
  // Never scrolls sideways, so the pages must fit the width. EXTERNAL lets the content be taller
  // than the window and scroll without a scrollbar being drawn.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
  // The scroller takes the height left over by the header and the bottom bar.
  gtk_widget_set_vexpand(scroller_, TRUE);
  // One page shows at a time; hidden pages take no room.
  pages_ = makeBox(GTK_ORIENTATION_VERTICAL, 0);
  homePage_ = homePage();
  appsPage_ = appsPage();
  shieldPage_ = makeBox(GTK_ORIENTATION_VERTICAL, 18, {"tirn-page"});
  gtk_widget_set_name(shieldPage_, "tirn-shield-page");
  gtk_box_append(GTK_BOX(shieldPage_), HomeCardsView::create(model_));
  // All pages start hidden, matching the empty shownPage_; showPage() then reveals one of them.
  for (GtkWidget* page : {homePage_, appsPage_, shieldPage_}) {
    gtk_widget_set_visible(page, FALSE);
    gtk_box_append(GTK_BOX(pages_), page);
  }
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller_), pages_);
  gtk_box_append(GTK_BOX(root_), scroller_);

  gtk_box_append(GTK_BOX(root_), HomeBottomBar::create(model_));

  subscription_ = model_.observe([this] { update(); });
  update();
}

GtkWidget* HomeHubView::homePage() {
  GtkWidget* page = makeBox(GTK_ORIENTATION_VERTICAL, 18, {"tirn-page"});
  gtk_widget_set_name(page, "tirn-home-page");
  // An empty box holds the carousel's place at the top, so that showPage() can add and remove it
  // without disturbing the order of the other children.
  carouselSlot_ = makeBox(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(page), carouselSlot_);
  gtk_box_append(GTK_BOX(page), HomeSearchBar::create(model_));
  gtk_box_append(GTK_BOX(page), HomeCategoryChips::create(model_));
  gtk_box_append(GTK_BOX(page), titleRow(tr("\U0001F525 Popular Apps"), {"tirn-title3", "tirn-bold"}, tr("See All >"),
                                         "tirn-see-all", [this] { model_.seeAll(); }));
  popularList_ = makeBox(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(popularList_, "tirn-rows-popular");
  gtk_box_append(GTK_BOX(page), popularList_);
  gtk_box_append(GTK_BOX(page), titleRow(tr("\u2B50 More Web Services"), {"tirn-headline", "tirn-bold"}, tr("+ Add App"),
                                         "tirn-add-app-text", [this] { model_.requestAddSheet(); }));
  GtkWidget* stripScroller = gtk_scrolled_window_new();
  addClasses(stripScroller, {"tirn-scroll"});
  // The reverse of the page scroller: the strip moves sideways without a scrollbar and never up or
  // down.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(stripScroller), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
  // Makes the scroller ask for the natural height of its tiles.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(stripScroller), TRUE);
  strip_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(strip_, "tirn-strip");
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(stripScroller), strip_);
  gtk_box_append(GTK_BOX(page), stripScroller);
  return page;
}

GtkWidget* HomeHubView::appsPage() {
  GtkWidget* page = makeBox(GTK_ORIENTATION_VERTICAL, 18, {"tirn-page"});
  gtk_widget_set_name(page, "tirn-apps-page");
  // A GTK widget has one parent, so this page needs its own search bar and chips. Both pairs work
  // on the same model, where the typed text and the category are kept.
  gtk_box_append(GTK_BOX(page), HomeSearchBar::create(model_));
  gtk_box_append(GTK_BOX(page), HomeCategoryChips::create(model_));

  GtkWidget* row = makeBox(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_append(GTK_BOX(row), makeLabel(tr("All Apps & Web Tools"), {"tirn-title3", "tirn-bold", "tirn-white"},
                                         {.wholeWords = true}));
  gtk_box_append(GTK_BOX(row), makeSpacer());
  GtkWidget* addLabel = makeBox(GTK_ORIENTATION_HORIZONTAL, 4, {"tirn-accent-violet"});
  gtk_box_append(GTK_BOX(addLabel), makeSymbol("plus.circle.fill", 15));
  GtkWidget* addText = makeLabel(tr("Add App"), {"tirn-subheadline", "tirn-semibold"}, {.wholeWords = true});
  gtk_label_set_wrap(GTK_LABEL(addText), FALSE);
  gtk_box_append(GTK_BOX(addLabel), addText);
  GtkWidget* add = makeButton(addLabel, tr("Add App"), {"tirn-plain"}, [this] { model_.requestAddSheet(); });
  gtk_widget_set_name(add, "tirn-add-app");
  gtk_box_append(GTK_BOX(row), add);
  gtk_box_append(GTK_BOX(page), row);

  grid_ = gtk_grid_new();
  gtk_widget_set_name(grid_, "tirn-catalog-grid");
  gtk_grid_set_column_spacing(GTK_GRID(grid_), 14);
  gtk_grid_set_row_spacing(GTK_GRID(grid_), 14);
  // Equal widths keep the two columns aligned whatever their tiles contain.
  gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
  gtk_box_append(GTK_BOX(page), grid_);
  return page;
}

void HomeHubView::update() {
  showPage();
  rebuildLists();
  // Runs after showPage(), which may just have made or dropped the carousel.
  if (carousel_) carousel_->setPosters(model_.config().posters);
}

void HomeHubView::showPage() {
  const std::string& tab = model_.selectedTab();
  // A tab that is neither Home nor Apps falls through to the Shield page, so an unknown name still
  // shows something.
  std::string page = tab == kHomeTab ? kHomeTab : tab == kAppsTab ? kAppsTab : kShieldTab;
  // Most model changes leave the tab as it was; returning here keeps the scroll position and the
  // running carousel.
  if (page == shownPage_) return;
  shownPage_ = page;
  // The carousel lives only while the Home page shows; coming back makes a
  // new one that starts at its first poster.
  if (carousel_) {
    clearBox(carouselSlot_);
    // Cleared together with the slot, so that update() and carousel() cannot reach a carousel that
    // has left the page.
    carousel_ = nullptr;
  }
  if (page == kHomeTab) {
    carousel_ = PosterCarouselView::create(
        model_.config().posters, [this](const std::string& link) { model_.posterButtonTapped(link); }, scheduler_,
        images_);
    gtk_box_append(GTK_BOX(carouselSlot_), carousel_->widget());
  }
  gtk_widget_set_visible(homePage_, page == kHomeTab);
  gtk_widget_set_visible(appsPage_, page == kAppsTab);
  gtk_widget_set_visible(shieldPage_, page == kShieldTab);
  // The pages share one scroller, so without this the new page would open at the offset of the
  // last one.
  gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller_)), 0);
}

void HomeHubView::rebuildLists() {
  std::vector<TirnPlatform> filtered = model_.filteredPlatforms();
  // The flag matters on the first run: an empty result equals the empty shownFiltered_, and the
  // grid would otherwise never get its add tile.
  if (!listsBuilt_ || filtered != shownFiltered_) {
    clearBox(popularList_);
    for (const TirnPlatform& platform : filtered) gtk_box_append(GTK_BOX(popularList_), makePopularRow(model_, platform, icons_));
    while (GtkWidget* child = gtk_widget_get_first_child(grid_)) gtk_grid_remove(GTK_GRID(grid_), child);
    int index = 0;
    for (const TirnPlatform& platform : filtered) {
      // Fills two columns row by row: index 3 goes to column 1, row 1. With five entries the add
      // tile below gets index 5, which is column 1, row 2.
      gtk_grid_attach(GTK_GRID(grid_), makeGridTile(model_, platform, icons_), index % 2, index / 2, 1, 1);
      ++index;
    }
    gtk_grid_attach(GTK_GRID(grid_), makeAddAnyAppTile(model_), index % 2, index / 2, 1, 1);
    // The move empties `filtered`, so it has to come after both loops.
    shownFiltered_ = std::move(filtered);
  }
  const std::vector<TirnPlatform>& stored = model_.storedPlatforms();
  // The strip follows the stored list, so typing in the search bar or choosing a category does not
  // rebuild it.
  if (!listsBuilt_ || stored != shownStored_) {
    clearBox(strip_);
    for (const TirnPlatform& platform : stored) gtk_box_append(GTK_BOX(strip_), makeStripTile(model_, platform, icons_));
    gtk_box_append(GTK_BOX(strip_), makeAddSiteTile(model_));
    // A copy is needed: `stored` refers to the model's own list and would always equal itself.
    shownStored_ = stored;
  }
  listsBuilt_ = true;
}

}  // namespace tirn::home
