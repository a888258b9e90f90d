/*
 * Builds the poster cards and shows them in a carousel whose current page is held by the model. A
 * swipe reaches the model through page-changed, the timer moves the index inside the model, and
 * both return through the index subscription to showIndex(), which marks the dot and scrolls if
 * needed. following_ is set while this code changes the pages itself, so that signals raised
 * during those calls are not taken for swipes.
 */
#include "app/home/poster_carousel_view.h"

#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

namespace {
// The pages are 152 high with their 1-point outline, which the frame draws
// around them.
constexpr int kPageHeight = 150;
}  // namespace

namespace {

// The spacer takes the free width and pushes the tile to the trailing edge; the tile must not
// expand, or it would share that width.
GtkWidget* fallbackBackground() {
  GtkWidget* background = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-poster-fallback"});
  gtk_box_append(GTK_BOX(background), makeSpacer());
  GtkWidget* tile = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-poster-tile"});
  gtk_widget_set_valign(tile, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(tile, FALSE);
  gtk_widget_set_margin_end(tile, 16);
  GtkWidget* mark = gtk_label_new(tr("TAVIX"));
  gtk_widget_set_hexpand(mark, TRUE);
  gtk_widget_set_halign(mark, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(tile), mark);
  gtk_box_append(GTK_BOX(background), tile);
  return background;
}

// Start and end follow the text direction, so leading and trailing swap sides in right-to-left
// layouts.
void place(GtkWidget* widget, PosterAlignment alignment) {
  switch (alignment) {
    case PosterAlignment::kBottomLeading:
      gtk_widget_set_halign(widget, GTK_ALIGN_START);
      gtk_widget_set_valign(widget, GTK_ALIGN_END);
      break;
    case PosterAlignment::kBottomCenter:
      gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(widget, GTK_ALIGN_END);
      break;
    case PosterAlignment::kBottomTrailing:
      gtk_widget_set_halign(widget, GTK_ALIGN_END);
      gtk_widget_set_valign(widget, GTK_ALIGN_END);
      break;
    case PosterAlignment::kTopTrailing:
      gtk_widget_set_halign(widget, GTK_ALIGN_END);
      gtk_widget_set_valign(widget, GTK_ALIGN_START);
      break;
  }
}

// Maps 11 to "small" and 14 to "large"; any other size, such as the layout's default 12, becomes
// "medium".
const char* sizeClass(int textSize) { return textSize == 11 ? "small" : textSize == 14 ? "large" : "medium"; }

}  // namespace

// Stacks the layers in the order they are added: drawn background, picture, dim layer, texts,
// button. A later overlay lies over an earlier one, so this order keeps the texts and button
// undimmed.
GtkWidget* makePosterCard(const AdminPoster& poster, std::function<void(const std::string&)> onTap,
                          RemoteImageLoader& images, std::weak_ptr<void> token) {
  const PosterCardLayout layout = posterCardLayout(poster);
  GtkWidget* card = gtk_overlay_new();
  addClasses(card, {"tirn-poster"});
  // The picture is scaled to cover the card and can exceed it, so the excess is clipped.
  gtk_widget_set_overflow(card, GTK_OVERFLOW_HIDDEN);
  gtk_widget_set_hexpand(card, TRUE);
  gtk_widget_set_size_request(card, -1, kPageHeight);
  gtk_widget_set_name(card, ("tirn-poster-" + poster.id).c_str());

  // Background: the drawn one, under the picture once it loaded, dimmed
  // whenever an address is given.
  gtk_overlay_set_child(GTK_OVERLAY(card), fallbackBackground());
  if (layout.hasImageAddress) {
    GtkWidget* picture = gtk_picture_new();
    gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_COVER);
    // Lets pointer input pass through the picture; the dim layer and the texts do the same.
    gtk_widget_set_can_target(picture, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(card), picture);
    if (layout.loadsImage) {
      GObject* weakPicture = G_OBJECT(picture);
      // The load can finish after a rebuild has removed the card, so the callback holds the
      // picture weakly. A GWeakRef must stay at one address, while the callback may be copied, so
      // the copies share one on the heap, and the last of them clears and frees it.
      std::shared_ptr<GWeakRef> alive(new GWeakRef, [](GWeakRef* ref) {
        g_weak_ref_clear(ref);
        delete ref;
      });
      g_weak_ref_init(alive.get(), weakPicture);
      images.load(poster.imageUrl, token, [alive](GdkTexture* texture) {
        // Returns a strong reference, or null once the picture is gone; the reference keeps it
        // alive during the update and is dropped below.
        GObject* target = static_cast<GObject*>(g_weak_ref_get(alive.get()));
        // A null texture leaves the picture empty, and the drawn background stays visible under
        // the dim layer.
        if (target && texture) gtk_picture_set_paintable(GTK_PICTURE(target), GDK_PAINTABLE(texture));
        if (target) g_object_unref(target);
      });
    }
    GtkWidget* dim = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-poster-dim"});
    gtk_widget_set_can_target(dim, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(card), dim);
  }

  if (layout.showsTitle || layout.showsSubtitle) {
    GtkWidget* texts = makeBox(GTK_ORIENTATION_VERTICAL, 4);
    // The texts fill the card's width, so the layout's trailing padding sets how much room stays
    // free beside them.
    gtk_widget_set_halign(texts, GTK_ALIGN_FILL);
    gtk_widget_set_valign(texts, GTK_ALIGN_START);
    setMargins(texts, 14, layout.textTrailingPadding, 0, 16);
    gtk_widget_set_can_target(texts, FALSE);
    // The two-tone form takes precedence and shows two fixed labels in place of the poster's own
    // title.
    if (layout.twoToneTitle) {
      GtkWidget* row = makeBox(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_box_append(GTK_BOX(row),
                     makeLabel(tr("TAVIX"), {"tirn-headline", "tirn-heavy", "tirn-white"}, {.wholeWords = true}));
      gtk_box_append(GTK_BOX(row), makeLabel(tr("Super App"), {"tirn-headline", "tirn-bold", "tirn-poster-super"},
                                             {.wholeWords = true}));
      gtk_box_append(GTK_BOX(texts), row);
    } else if (layout.showsTitle) {
      gtk_box_append(GTK_BOX(texts),
                     makeLabel(poster.title, {"tirn-headline", "tirn-heavy", "tirn-white"}, {.maxLines = 1}));
    }
    if (layout.showsSubtitle) {
      gtk_box_append(GTK_BOX(texts), makeLabel(poster.subtitle, {"tirn-caption", "tirn-poster-subtitle"},
                                               {.wholeWords = true, .maxLines = 2}));
    }
    gtk_overlay_add_overlay(GTK_OVERLAY(card), texts);
  }

  if (layout.showsButton) {
    GtkWidget* label = gtk_label_new(poster.buttonText.c_str());
    // Copied for the click handler, which can run long after the `poster` reference is gone.
    std::string link = poster.buttonLink;
    GtkWidget* button =
        makeButton(label, poster.buttonText, {"tirn-plain", "tirn-poster-button", sizeClass(layout.buttonTextSize)},
                   [onTap, link] { onTap(link); });
    gtk_widget_set_name(button, "tirn-poster-button");
    setMargins(button, 14, 14, 14, 14);
    place(button, layout.alignment);
    gtk_overlay_add_overlay(GTK_OVERLAY(card), button);
  }
  return card;
}

PosterCarouselView* PosterCarouselView::create(const std::vector<AdminPoster>& posters, ButtonTap onPosterButtonTap,
                                               Scheduler& scheduler, RemoteImageLoader& images) {
  auto view = std::unique_ptr<PosterCarouselView>(new PosterCarouselView(std::move(onPosterButtonTap), scheduler, images));
  PosterCarouselView* raw = view.get();
  // Ownership moves away with this call, so the view is reached through `raw` from here on.
  keepWithWidget(raw->root_, std::move(view));
  raw->setPosters(posters);
  return raw;
}

PosterCarouselView::PosterCarouselView(ButtonTap onTap, Scheduler& scheduler, RemoteImageLoader& images)
    : onTap_(std::move(onTap)), images_(images), model_(scheduler) {
  root_ = makeBox(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(root_, "tirn-poster-carousel");
  GtkWidget* frame = makeBox(GTK_ORIENTATION_VERTICAL, 0, {"tirn-carousel"});
  gtk_widget_set_overflow(frame, GTK_OVERFLOW_HIDDEN);
  carousel_ = ADW_CAROUSEL(adw_carousel_new());
  gtk_widget_set_hexpand(GTK_WIDGET(carousel_), TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(carousel_), -1, kPageHeight);
  gtk_accessible_update_property(GTK_ACCESSIBLE(carousel_), GTK_ACCESSIBLE_PROPERTY_LABEL, tr("Posters"), -1);
  gtk_box_append(GTK_BOX(frame), GTK_WIDGET(carousel_));
  gtk_box_append(GTK_BOX(root_), frame);
  dots_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(dots_, GTK_ALIGN_CENTER);
  // The dots only repeat the current page visually, so they are hidden from assistive technology.
  gtk_accessible_update_state(GTK_ACCESSIBLE(dots_), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  gtk_box_append(GTK_BOX(root_), dots_);

  g_signal_connect(carousel_, "page-changed", G_CALLBACK(+[](AdwCarousel*, guint index, gpointer data) {
                     auto* self = static_cast<PosterCarouselView*>(data);
                     // Ignores page changes raised while this code adds, removes or scrolls pages;
                     // otherwise a rebuild could move the model's index.
                     if (self->following_) return;
                     self->model_.select(index);
                   }),
                   this);
  // The timer runs while the carousel is on screen.
  g_signal_connect(root_, "map", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<PosterCarouselView*>(data)->model_.start();
                   }),
                   this);
  g_signal_connect(root_, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<PosterCarouselView*>(data)->model_.stop();
                   }),
                   this);
  // Swipes and timer ticks both arrive here. After a swipe the carousel is already on the page, so
  // only the dots change.
  indexSubscription_ = model_.index().observe([this](std::size_t) { showIndex(true); });
}

void PosterCarouselView::setPosters(const std::vector<AdminPoster>& posters) {
  // A copy, because displayed() returns a reference to the list that the next call may replace.
  std::vector<AdminPoster> before = model_.displayed();
  model_.setPosters(posters);
  // An unchanged list keeps its cards and their loaded pictures. The page count covers the first
  // call, when the list may equal the model's initial one but no card exists yet.
  if (model_.displayed() != before || adw_carousel_get_n_pages(carousel_) == 0) rebuild();
}

void PosterCarouselView::rebuild() {
  following_ = true;
  while (adw_carousel_get_n_pages(carousel_) > 0) {
    // Removing the first page moves the others down, so page 0 is taken until none is left.
    adw_carousel_remove(carousel_, adw_carousel_get_nth_page(carousel_, 0));
  }
  for (const AdminPoster& poster : model_.displayed()) {
    adw_carousel_append(carousel_, makePosterCard(poster, onTap_, images_, token_));
  }
  following_ = false;
  clearBox(dots_);
  if (model_.showsDots()) {
    // One dot for each poster in the same order, which lets showIndex() find the current dot by
    // counting.
    for (std::size_t i = 0; i < model_.displayed().size(); ++i) {
      gtk_box_append(GTK_BOX(dots_), makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-dot"}));
    }
  }
  gtk_widget_set_visible(dots_, model_.showsDots());
  // New cards go straight to the current page, without a scroll through the others.
  showIndex(false);
}

void PosterCarouselView::showIndex(bool animate) {
  std::size_t index = model_.currentIndex();
  std::size_t i = 0;
  for (GtkWidget* dot = gtk_widget_get_first_child(dots_); dot; dot = gtk_widget_get_next_sibling(dot), ++i) {
    setClass(dot, "current", i == index);
  }
  // Adding 0.5 and truncating gives the nearest page: position 1.6 counts as 2, and 1.4 as 1. The
  // range check matters when the index changes before the cards are rebuilt, or when there are no
  // pages.
  if (index < adw_carousel_get_n_pages(carousel_) &&
      static_cast<std::size_t>(adw_carousel_get_position(carousel_) + 0.5) != index) {
    following_ = true;
    adw_carousel_scroll_to(carousel_, adw_carousel_get_nth_page(carousel_, index), animate);
    following_ = false;
  }
}

}  // namespace tirn::home
