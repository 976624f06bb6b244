function HomePage() {
  return (
    <div className="text-muted-foreground flex h-full items-center justify-center">
      Select an account to get started
    </div>
  );
}

export const component = HomePage;
