#pragma once
// A sprite that shows its texture blurred, and the one-shot bake of a blurred, reduced copy that
// every dialog uses as its backdrop. The blur is done on the picture (our renderer has no shader
// stage): a live SpriteBlur blurs again only when its radius or sample count changes.
#include "engine/sprites/sprite.h"

class SpriteBlur : public engine::Sprite {
public:
    static constexpr float kDefaultSampleNum = 7.0f;

    static engine::RefPtr<SpriteBlur> createWithTexture(engine::Texture2D* texture);
    // A plain sprite holding the texture drawn at 1 / reduction of its size, then blurred.
    static engine::RefPtr<engine::Sprite> createSpriteStatic(engine::Texture2D* texture, float reduction,
                                                             float radius, float samples);

    bool initWithSource(engine::Texture2D* texture);
    void setBlurRadius(float radius);
    void setBlurSampleNum(float samples);
    float getBlurRadius() const { return blurRadius_; }
    float getBlurSampleNum() const { return blurSampleNum_; }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

private:
    void bake();

    engine::RefPtr<engine::Texture2D> source_;
    float blurRadius_ = 0;
    float blurSampleNum_ = kDefaultSampleNum;
    bool stale_ = false;
};
