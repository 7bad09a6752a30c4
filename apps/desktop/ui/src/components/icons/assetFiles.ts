// The files behind `AssetIcon`. The build writes them into the script as data addresses.
import accountCircle from "@material-symbols/svg-400/rounded/account_circle.svg";
import add from "@material-symbols/svg-400/rounded/add.svg";
import androidWifi3Bar from "@material-symbols/svg-400/rounded/android_wifi_3_bar.svg";
import apparel from "@material-symbols/svg-400/rounded/apparel.svg";
import apparelFill from "@material-symbols/svg-400/rounded/apparel-fill.svg";
import arrowBack from "@material-symbols/svg-400/rounded/arrow_back.svg";
import arrowForward from "@material-symbols/svg-400/rounded/arrow_forward.svg";
import asterisk from "@material-symbols/svg-400/rounded/asterisk.svg";
import barChart from "@material-symbols/svg-400/rounded/bar_chart.svg";
import browserUpdated from "@material-symbols/svg-400/rounded/browser_updated.svg";
import displayAdd from "@material-symbols/svg-400/rounded/display_add.svg";
import download from "@material-symbols/svg-400/rounded/download.svg";
import dragIndicator from "@material-symbols/svg-400/rounded/drag_indicator.svg";
import errorFill from "@material-symbols/svg-400/rounded/error-fill.svg";
import explore from "@material-symbols/svg-400/rounded/explore.svg";
import exploreFill from "@material-symbols/svg-400/rounded/explore-fill.svg";
import group from "@material-symbols/svg-400/rounded/group.svg";
import groupAdd from "@material-symbols/svg-400/rounded/group_add.svg";
import hardDrive from "@material-symbols/svg-400/rounded/hard_drive.svg";
import image from "@material-symbols/svg-400/rounded/image.svg";
import imagesmode from "@material-symbols/svg-400/rounded/imagesmode.svg";
import inbox from "@material-symbols/svg-400/rounded/inbox.svg";
import keyOff from "@material-symbols/svg-400/rounded/key_off.svg";
import localCafe from "@material-symbols/svg-400/rounded/local_cafe.svg";
import memory from "@material-symbols/svg-400/rounded/memory.svg";
import mop from "@material-symbols/svg-400/rounded/mop.svg";
import palette from "@material-symbols/svg-400/rounded/palette.svg";
import person from "@material-symbols/svg-400/rounded/person.svg";
import personAdd from "@material-symbols/svg-400/rounded/person_add.svg";
import playArrow from "@material-symbols/svg-400/rounded/play_arrow.svg";
import playArrowFill from "@material-symbols/svg-400/rounded/play_arrow-fill.svg";
import rocketLaunch from "@material-symbols/svg-400/rounded/rocket_launch.svg";
import starFill from "@material-symbols/svg-400/rounded/star-fill.svg";
import stopFill from "@material-symbols/svg-400/rounded/stop-fill.svg";
import tune from "@material-symbols/svg-400/rounded/tune.svg";
import webAssetOff from "@material-symbols/svg-400/rounded/web_asset_off.svg";
import wifiOff from "@material-symbols/svg-400/rounded/wifi_off.svg";

export const assetFiles = {
  account: accountCircle,
  add,
  apparel,
  "apparel-filled": apparelFill,
  appearance: palette,
  asterisk,
  back: arrowBack,
  "bar-chart": barChart,
  "browser-update": browserUpdated,
  "display-add": displayAdd,
  download,
  "drag-handle": dragIndicator,
  error: errorFill,
  explore,
  "explore-filled": exploreFill,
  forward: arrowForward,
  group,
  "group-add": groupAdd,
  "hard-drive": hardDrive,
  image,
  imagesmode,
  inbox,
  "key-off": keyOff,
  java: localCafe,
  memory,
  mop,
  person,
  "person-add": personAdd,
  play: playArrow,
  "play-filled": playArrowFill,
  rocket: rocketLaunch,
  signal: androidWifi3Bar,
  "signal-off": wifiOff,
  star: starFill,
  stop: stopFill,
  "tray-off": webAssetOff,
  tune,
};
