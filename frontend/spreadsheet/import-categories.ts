// Which category and sub-category a sheet row gets from its category text F and sub-category
// text S, registering the ones the account lacks. Names are compared exactly.
//
// Choices made here:
// - With F present, a sub-category named S counts only under a category named F, so a row never
//   lands under a category other than the one it names; with F absent, a sub-category named S
//   under any category counts.
// - F alone: the first category named F counts; failing that, the first sub-category named F
//   (categories in order, each one's sub-categories in order), with its own category.

export interface KnownSubCategory {
  id: string;
  name: string;
}

export interface KnownCategory {
  id: string;
  name: string;
  subCategories: readonly KnownSubCategory[];
}

export interface NewCategory {
  name: string;
}

export interface NewSubCategory {
  name: string;
  categoryId: string;
}

export interface Resolution {
  categoryId: string | null;
  subCategoryId: string | null;
}

const NEW_CATEGORY_NAME = "New Category";

export class CategoryResolver {
  /** Registered categories and sub-categories, by identifier, in order of registration. */
  readonly newCategories = new Map<string, NewCategory>();
  readonly newSubcategories = new Map<string, NewSubCategory>();
  // Registrations that later rows reuse: categories by name, sub-categories by category and name.
  private readonly registeredCategory = new Map<string, string>();
  private readonly registeredSub = new Map<string, string>();

  constructor(
    private readonly known: readonly KnownCategory[],
    private readonly createId: () => string,
  ) {}

  resolve(category?: string, subCategory?: string): Resolution {
    if (subCategory !== undefined) {
      return this.resolveSub(category, subCategory);
    }
    if (category !== undefined) return this.resolveCategory(category);
    return { categoryId: null, subCategoryId: null };
  }

  private resolveSub(category: string | undefined, name: string): Resolution {
    for (const parent of this.known) {
      if (category !== undefined && parent.name !== category) continue;
      const found = parent.subCategories.find((sub) => sub.name === name);
      if (found) return { categoryId: parent.id, subCategoryId: found.id };
    }
    if (category === undefined) {
      // Registered for this row alone: never reused.
      const categoryId = this.registerCategory(NEW_CATEGORY_NAME);
      return { categoryId, subCategoryId: this.registerSub(categoryId, name) };
    }
    const categoryId =
      this.known.find((parent) => parent.name === category)?.id ??
      this.newCategoryNamed(category);
    const subCategoryId =
      this.registeredSub.get(subKey(categoryId, name)) ??
      this.registerSub(categoryId, name);
    return { categoryId, subCategoryId };
  }

  private resolveCategory(name: string): Resolution {
    const category = this.known.find((parent) => parent.name === name);
    if (category) return { categoryId: category.id, subCategoryId: null };
    for (const parent of this.known) {
      const sub = parent.subCategories.find((each) => each.name === name);
      if (sub) return { categoryId: parent.id, subCategoryId: sub.id };
    }
    return { categoryId: this.newCategoryNamed(name), subCategoryId: null };
  }

  private newCategoryNamed(name: string): string {
    const registered = this.registeredCategory.get(name);
    if (registered !== undefined) return registered;
    const id = this.registerCategory(name);
    this.registeredCategory.set(name, id);
    return id;
  }

  private registerCategory(name: string): string {
    const id = this.createId();
    this.newCategories.set(id, { name });
    return id;
  }

  private registerSub(categoryId: string, name: string): string {
    const id = this.createId();
    this.newSubcategories.set(id, { name, categoryId });
    this.registeredSub.set(subKey(categoryId, name), id);
    return id;
  }
}

const subKey = (categoryId: string, name: string) =>
  JSON.stringify([categoryId, name]);
