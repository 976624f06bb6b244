function HomePage() {
  return (
    <div className="flex h-full items-center justify-center text-muted-foreground">
      Select an account to get started
    </div>
  );
}

export const component = HomePage;
