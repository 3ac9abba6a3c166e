/*
 * Forward declarations let headers name these service types without including their full
 * definitions.
 */
#pragma once

namespace engine {
class EventAnalytics;
class AdsSdk;
class BannerView;
class FullScreenAd;
class InterstitialAd;
class RewardedInterstitialAd;
class AppOpenAd;
struct AdsSdkConfig;
struct AdRequest;
struct AdError;
struct AdValue;
struct Reward;
}  // namespace engine
