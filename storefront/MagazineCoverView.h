#pragma once

#include "platform/ui/View.h"
#include "service/IndexSlideModel.h"

#include <cstdint>
#include <memory>

namespace platform {
class RemoteImageView;
class TapGestureRecognizer;
}  // namespace platform

class MagazineCoverViewDelegate {
public:
    virtual ~MagazineCoverViewDelegate() = default;
    virtual void tapMagazineCover(uint32_t magId) = 0;
};

// One recommended cover of the home page, loaded from the interface file
// "MagazineCoverView", whose size sets the home page's grid. A tap on it
// tells the delegate the cover's issue id.
class MagazineCoverView : public platform::View {
public:
    static constexpr double kBorderWidth = 1;
    static platform::Color borderColor();

    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<MagazineCoverViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MagazineCoverViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<platform::RemoteImageView>& imageCover() const { return imageCover_; }
    const std::shared_ptr<IndexSlideModel>& model() const { return model_; }

    // Keeps the cover, loads its picture and makes the view tappable.
    void setModel(std::shared_ptr<IndexSlideModel> model);
    void viewTapAction(platform::TapGestureRecognizer& recognizer);

private:
    std::weak_ptr<MagazineCoverViewDelegate> delegate_;
    std::shared_ptr<platform::RemoteImageView> imageCover_;
    std::shared_ptr<IndexSlideModel> model_;
    bool tappable_ = false;
};
