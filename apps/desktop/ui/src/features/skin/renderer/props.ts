/**
 * What the figure holds: a folding map, a snack, and the snack's crumbs. Each stays hidden until its sprite has loaded.
 */
import { DoubleSide, Group, Mesh, MeshLambertMaterial, PlaneGeometry } from "three";
import type { BufferGeometry, Object3D, Texture } from "three";
import { loadSkinImage, readPixels } from "../images";
import appleUrl from "./art/apple.png?inline";
import cookieUrl from "./art/cookie.png?inline";
import mapUrl from "./art/map.png?inline";
import melonUrl from "./art/melon.png?inline";
import { pixelTexture, setTexture } from "./surfaces";
import { voxelizeSprite, type VoxelMode } from "./voxels";

const FOOD_URLS = [appleUrl, cookieUrl, melonUrl];
const FOOD_SIZE = 5.2;
const MAP_SIZE = 8.6;
const SPRITE_TEXELS = 16;

interface Food {
  texture: Texture;
  whole: BufferGeometry;
  bitten: BufferGeometry;
}

/** A square that shows 3 × 3 texels from the middle of a food sprite. */
function crumbShape(): PlaneGeometry {
  const side = (FOOD_SIZE * 3) / SPRITE_TEXELS;
  const shape = new PlaneGeometry(side, side);
  const uv = shape.getAttribute("uv");
  for (let corner = 0; corner < uv.count; corner++) {
    uv.setXY(corner, (6 + 3 * uv.getX(corner)) / SPRITE_TEXELS, (7 + 3 * uv.getY(corner)) / SPRITE_TEXELS);
  }
  return shape;
}

export class Props {
  private readonly loading = new AbortController();
  private readonly owned: { dispose(): void }[] = [];
  private readonly foodMaterial = this.own(new MeshLambertMaterial());
  private readonly mapMaterial = this.own(new MeshLambertMaterial());
  private readonly crumbMaterial = this.own(new MeshLambertMaterial({ side: DoubleSide, alphaTest: 0.5 }));
  private readonly hand = new Group();
  private readonly food: Mesh = new Mesh(undefined, this.foodMaterial);
  private readonly map = new Group();
  private readonly mapFlap = new Group();
  private readonly crumbs: Mesh[];
  private readonly foods: (Food | undefined)[] = [];
  private snack = 0;

  constructor(forearm: Object3D, head: Object3D) {
    const crumb = this.own(crumbShape());
    this.crumbs = Array.from({ length: 3 }, () => new Mesh(crumb, this.crumbMaterial));
    head.add(...this.crumbs);
    this.hand.add(this.food.translateY(0.22), this.map.translateY(-0.09));
    forearm.add(this.hand.translateY(-6.27));
    this.hide();

    this.load(mapUrl, (sprite, texture) => this.buildMap(sprite, texture));
    FOOD_URLS.forEach((url, index) => {
      this.load(url, (sprite, texture) => (this.foods[index] = this.buildFood(sprite, texture)));
    });
  }

  hide() {
    for (const prop of [this.food, this.map, ...this.crumbs]) prop.visible = false;
  }

  chooseSnack() {
    this.snack = Math.floor(Math.random() * FOOD_URLS.length);
  }

  showMap(hold: number, unfold: number) {
    const emerged = Math.min(hold / 0.18, 1);
    this.map.visible = hold > 0;
    this.map.position.x = 0.72 * (1 - hold);
    this.map.scale.setScalar((0.43 + 0.57 * hold) * emerged * (2 - emerged));
    this.map.rotation.set(-0.35 - 0.9 * unfold, 1.23 * (1 - unfold), 0, "YXZ");
    this.mapFlap.rotation.y = 2.65 - 2.49 * unfold;
  }

  showFood(bitten: boolean, grow: number, lift: number) {
    const food = this.foods[this.snack];
    if (!food) return;
    setTexture(this.foodMaterial, food.texture);
    this.food.visible = true;
    this.food.geometry = bitten ? food.bitten : food.whole;
    this.food.scale.setScalar(0.92 + 0.08 * grow);
    this.food.rotation.set(-0.15 - 1.1 * lift, 0.12 + 0.63 * lift, Math.PI, "YXZ");
  }

  /** The crumbs leave the mouth one after another, to alternate sides. */
  showCrumbs(sinceBite: number) {
    const food = this.foods[this.snack];
    if (!food) return;
    setTexture(this.crumbMaterial, food.texture);
    this.crumbs.forEach((crumb, index) => {
      const age = sinceBite - 0.045 * index;
      const side = index % 2 === 0 ? -1 : 1;
      crumb.visible = age >= 0 && age < 0.34;
      crumb.position.set(-0.45 + 4.5 * side * age, 1.6 + age * (2 - 21 * age), 4.5 + 4 * age);
      crumb.rotation.z = side * (index + 7 * age);
      crumb.scale.setScalar(1 - age / 0.45);
    });
  }

  dispose() {
    this.loading.abort();
    for (const prop of [this.hand, ...this.crumbs]) prop.removeFromParent();
    for (const resource of this.owned) resource.dispose();
  }

  private own<Resource extends { dispose(): void }>(resource: Resource): Resource {
    this.owned.push(resource);
    return resource;
  }

  private load(url: string, build: (sprite: ImageData, texture: Texture) => void) {
    loadSkinImage(url, this.loading.signal)
      .then((image) => build(readPixels(image), this.own(pixelTexture(image))))
      .catch(() => {
        // The gesture then plays with an empty hand.
      });
  }

  private buildFood(sprite: ImageData, texture: Texture): Food {
    const shape = (mode: VoxelMode) =>
      this.own(voxelizeSprite(sprite, FOOD_SIZE, 0.5, mode).translate(-FOOD_SIZE / 2, 0, 0));
    return { texture, whole: shape("whole"), bitten: shape("bitten") };
  }

  private buildMap(sprite: ImageData, texture: Texture) {
    const half = (mode: VoxelMode) =>
      new Mesh(this.own(voxelizeSprite(sprite, MAP_SIZE, 0.14, mode)), this.mapMaterial);
    const fold = MAP_SIZE / 2;
    setTexture(this.mapMaterial, texture);
    this.mapFlap.translateX(fold).add(half("rightHalf").translateX(-fold));
    const sheet = half("leftHalf").add(this.mapFlap);
    sheet.position.set(-0.85, -MAP_SIZE, 0);
    this.map.add(sheet);
  }
}
