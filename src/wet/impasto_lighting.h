// The canvas's interactive impasto lighting: the environment map of
// picture/emap.h with a selected light, a sphere preview with the lights drawn
// on it, hit-testing and the mapping between preview points and light
// directions, the eight-position simple direction mode, and the stored form.
// The preview belongs to whoever embeds the lighting (IPreviewDelegate).
#pragma once

#include <cstdint>
#include <vector>

#include "picture/emap.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_forward.h"

class emap_impasto : public Zantiq::Orvella::Picture::CEmap {
public:
    // The host of the preview: the image the lighting draws into (0x00RRGGBB
    // words), the rectangle preview points are mapped in, and what it hears.
    class IPreviewDelegate {
    public:
        virtual ~IPreviewDelegate() = default;
        virtual Zantiq::Orvella::Platform::ImageBuffer& getPreviewImageBufer() = 0;
        virtual Rect getPreviewRect() const = 0;
        virtual void notifyPreviewDraw(emap_impasto&) = 0;
        virtual void notifyCurrentIlluminantChanged(emap_impasto&) = 0;
        virtual void notifyNumIlluminantsChanged(emap_impasto&) = 0;
        // The map is made from the exposure and the lights' reals as the host
        // will apply them: it may change those of `lighting`, which gets its
        // own back once the map is made. Nothing by default.
        virtual void holdForMap(emap_impasto& lighting) { (void)lighting; }
    };

    struct illum_preview_record {
        Point position{0, 0};
        Rect box{0, 0, 0, 0};
        uint32_t rgb = 0;
    };
    struct snap_location {
        Point position{0, 0};
        Rect box{0, 0, 0, 0};
    };

    emap_impasto();
    emap_impasto(const emap_impasto& other);
    ~emap_impasto() override;
    // Copies the lighting and the preview state (not the snap locations),
    // then recomputes the map and the preview.
    emap_impasto& operator=(const emap_impasto& other);

    // Rebuilds the map, from the values as the preview's host holds them
    // (IPreviewDelegate::holdForMap); a failure shows stop alert 11 and
    // answers false.
    bool compute_map() override;
    // The clone source's colour at (x, y) in 1/8192 of its size; false
    // without a clone source.
    bool get_clone_color(int x, int y, short* out) const override;

    // After values were written directly: map, preview, canvas redrawn.
    // False (nothing redrawn) when the map could not be rebuilt.
    bool light_modified();
    void recompute_illum();
    void recompute_light();
    void image_update();

    bool set_num_illuminants(short n);
    void add_illuminant(const Point& p);
    void select_illuminant(short i);
    void move_curr_illuminant_to(const Point& p);
    bool set_curr_illuminant_color(const unsigned& rgb);
    unsigned get_curr_illuminant_color() const;
    bool set_simple_direction_mode(bool on, bool reset_lights);

    void inval_the_preview();
    void draw_snap_locations();
    void display_emap_preview(Zantiq::Orvella::Platform::ImageBuffer& image, const Zantiq::Orvella::Picture::emap_entry* map, short n,
                              short scale);
    void preview_clicked(const Point& p);
    short illuminant_index_at(const Point& p) const;
    short snap_location_index_at(const Point& p) const;
    static Rect rect_around(const Point& p);

    // The stored record in host byte order, every slot written.
    void pack_emap_impasto(Zantiq::Orvella::Picture::packed_emap_impasto* record) const;

    // The preview scale of a map: 2^24 / its brightest channel sum, kept in
    // 1..32767 (see the source for dim maps); 0 for no map, 256 for an empty
    // or black one.
    short compute_emap_maximum(const Zantiq::Orvella::Picture::emap_entry* map) const;
    void impasto_init();
    // Records the lighting as its script token into the running recordings.
    void rec() const;

    void set_preview_delegate(IPreviewDelegate* d) { preview_delegate = d; }

    // The direction of a preview point (x right, y up, z toward the viewer).
    void direction_of(const Point& p, float* direction) const;
    // The preview point of a direction.
    Point position_of(const float* direction) const;

    int16_t curr_illuminant = 0;
    int16_t preview_scale = 4096;
    illum_preview_record illum_preview[Zantiq::Orvella::Picture::kEmapSlots];
    bool preview_dirty = true;
    bool simple_direction_mode = false;
    std::vector<snap_location> snap_locations;
    IPreviewDelegate* preview_delegate = nullptr;

private:
    // The positions of a circle of `count` points round the preview's centre.
    class snap_locatios_generator {
    public:
        snap_locatios_generator(const emap_impasto& owner, int count, int first, float step, float start);
        snap_location next();

    private:
        int mIndex, mWidth, mHeight, mRadius;
        float mStep, mStart;
    };

    struct lights_before;
    // Rebuilds the map; when that fails the lights go back as they were
    // before the edit and the caller stops (false).
    bool remap_or_restore(const lights_before& before);
    short internal_add_illuminant(const Point& p);
    // Adds k lights at the default places; the host hears of them unless the
    // caller tells it itself (set_num_illuminants, after the map is rebuilt).
    void internal_add_default_illuminants(short k, bool notify = true);
    void internal_remove_illuminants(short k);
    void internal_reset_default_illuminants();
    void notify_current();
    void notify_count();
    void draw_disc(Point centre, uint32_t colour);
    void draw_ring(int h, int v, uint32_t colour);
};
