program Spaced;

begin
end.
